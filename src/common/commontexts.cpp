#include "commontexts.h"

namespace common::texts {

std::string droppedLines(std::uint64_t count)
{
    if (count == 1)
        return "1 rad av loggen gick förlorad: den som läser standardfel tog inte emot den i tid";
    return std::to_string(count) +
           " rader av loggen gick förlorade: den som läser standardfel tog inte emot dem i tid";
}

std::string file(const std::string &path)
{
    return "filen " + path;
}

std::string folder(const std::string &path)
{
    return "mappen " + path;
}

std::string symbolicLink(const std::string &path)
{
    return "den symboliska länken " + path;
}

std::string ownedBy(const std::string &what, const std::string &user, bool link,
                    const std::string &self, const std::string &path)
{
    return what + " ägs av användaren " + user + " (chown " + (link ? "-h " : "") + self + " " +
           path + ")";
}

std::string writableBy(const std::string &what, const std::string &who, const std::string &fix,
                       const std::string &path)
{
    return what + " kan skrivas av " + who + " (chmod " + fix + " " + path + ")";
}

std::string allUsers()
{
    return "alla användare";
}

std::string userGroup(const std::string &name)
{
    return "gruppen " + name;
}

std::string cannotExamine(const std::string &path, const std::string &reason)
{
    return path + " kan inte undersökas: " + reason;
}

std::string workingDirectoryUnknown(const std::string &path)
{
    return cannotExamine(path, "arbetsmappen är okänd");
}

std::string cannotFollow(const std::string &path, const std::string &reason)
{
    return path + " kan inte följas till en fil: " + reason;
}

std::string windowsEveryone()
{
    return "Alla";
}

std::string windowsAuthenticatedUsers()
{
    return "Autentiserade användare";
}

std::string windowsUsers()
{
    return "Användare";
}

std::string windowsInteractive()
{
    return "Interaktiv";
}

std::string withoutAccessList(const std::string &what)
{
    return what + " har ingen åtkomstlista, så alla användare kan skriva i den";
}

std::string writableByEveryAccount(const std::string &what, const std::string &account)
{
    return what + " kan skrivas av alla användare (" + account +
           "; ta bort skrivrätten under Egenskaper, Säkerhet)";
}

std::string systemError(unsigned long code)
{
    return "fel " + std::to_string(code);
}

} // namespace common::texts
