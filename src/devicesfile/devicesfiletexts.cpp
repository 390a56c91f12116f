/*
 * Builds the Swedish messages by joining fixed wording with the caller's values. Several texts are
 * only the end of a sentence, such as "är tom", and get their subject from passwordFile, cafile or
 * brokerValueEmpty. Problems that stop the whole file go through nothingListed, which adds the
 * closing words.
 */
#include "devicesfiletexts.h"

namespace devicesfile::texts {

std::string quoted(const std::string &printable)
{
    return "\"" + printable + "\"";
}

std::string mebibytes(std::size_t count)
{
    // count is in whole MiB already; sizeText does the division and takes bytes() when the size
    // does not divide evenly.
    return std::to_string(count) + " MiB";
}

std::string bytes(std::size_t count)
{
    // The Swedish word is the same in singular and plural, so a count of 1 needs no case of its
    // own.
    return std::to_string(count) + " byte";
}

std::string nothingListed(const std::string &problem)
{
    return problem + "; inga enheter listas";
}

std::string fileTooLarge(const std::string &size)
{
    return nothingListed("är större än " + size);
}

std::string outOfMemory()
{
    return nothingListed("för lite minne för att läsa filen");
}

std::string linesToMend()
{
    return nothingListed("filen används inte förrän raderna är rättade");
}

std::string notIniLine()
{
    return "raden är varken [avsnitt] eller namn = värde";
}

std::string lineTooLong(std::size_t longest)
{
    return "raden är längre än " + bytes(longest);
}

std::string lineWithNul()
{
    return "raden innehåller en NUL-byte";
}

std::string unknownSetting(const std::string &key, const std::string &section)
{
    return "okänd inställning " + key + " i " + section;
}

std::string settingTwice(const std::string &key, int firstLine, const std::string &section)
{
    return key + " står redan på rad " + std::to_string(firstLine) + " i " + section;
}

std::string cannotRead(const std::string &reason)
{
    return "kan inte läsas: " + reason;
}

std::string notARegularFile()
{
    return "är ingen vanlig fil";
}

std::string readableByOthers(const std::string &permissions, const std::string &path)
{
    // path ends up in a command the user may paste, so it must come quoted for the shell, as
    // shellWord in fileread_linux.cpp does it.
    return "kan läsas av andra användare (rättigheter " + permissions +
           ") och används därför inte. Gör den privat: chmod 600 " + path;
}

std::string readableByEveryAccount()
{
    return "kan läsas av alla användare på datorn och används därför inte. Gör den privat: ta "
           "bort deras läsrätt under Egenskaper, Säkerhet";
}

std::string isEmpty()
{
    return "är tom";
}

std::string passwordFile(const std::string &path, const std::string &problem)
{
    // problem has to be a predicate without a subject: with isEmpty() this reads "lösenordsfilen
    // /a/b är tom".
    return "lösenordsfilen " + path + " " + problem;
}

std::string cafile(const std::string &path, const std::string &problem)
{
    return "cafile " + path + " " + problem;
}

std::string brokerValueEmpty(const std::string &key)
{
    return key + " i [broker] " + isEmpty();
}

std::string clientIdNotUtf8()
{
    return "client_id i [broker] är inte giltig UTF-8";
}

std::string passwordGivenTwice()
{
    return "ange antingen password eller password_file i [broker], inte båda";
}

std::string needsUsername(const std::string &key)
{
    return key + " i [broker] kräver username";
}

std::string badPort(const std::string &value)
{
    // The range is written out here and checked in readBroker; a change to one needs the other.
    return "port " + value + " i [broker] är inget portnummer 1-65535";
}

std::string badExitWait(const std::string &value, int longest)
{
    // The upper limit comes from the caller, but the 0 and the 30 s are fixed in the text and must
    // follow readBroker's check and the service's stop time.
    return "exit_wait " + value + " i [broker] är inget antal sekunder från 0 till " +
           std::to_string(longest) + " (tjänsten får 30 s på sig att stanna)";
}

} // namespace devicesfile::texts
