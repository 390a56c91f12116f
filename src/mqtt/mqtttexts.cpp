/*
 * Puts the link's messages together by plain concatenation; the functions share no state, and
 * callers pass address and reason already worded.
 */
#include "mqtttexts.h"

namespace mqtt::texts {

std::string labelled(const std::string &label, const std::string &text)
{
    return label + ": " + text;
}

std::string connected(const std::string &address)
{
    return "ansluten till " + address;
}

std::string connectedAgain(const std::string &address)
{
    return connected(address) + " igen";
}

std::string lostFor(const std::string &address, long long seconds, const std::string &reason)
{
    // The unit is fixed in the text, so the caller must pass seconds: 60 reads "i mer än 60 s".
    return "förbindelsen med " + address + " har varit bruten i mer än " + std::to_string(seconds) +
           " s; " + reason;
}

std::string connectionLost(const std::string &address, const std::string &reason)
{
    return "förbindelsen med " + address + " bröts: " + reason + "; försöker igen";
}

std::string cannotConnect(const std::string &address, const std::string &reason)
{
    return "kan inte ansluta till " + address + ": " + reason + "; försöker igen";
}

std::string tlsFailed(const std::string &reason)
{
    return "TLS misslyckades: " + reason;
}

std::string cannotMakeClient(const std::string &reason)
{
    return "kan inte skapa en klient: " + reason;
}

std::string cannotSetUpClient(const std::string &address, const std::string &reason)
{
    return "kan inte ställa in klienten för " + address + ": " + reason;
}

std::string cannotStartNetworkThread(const std::string &reason)
{
    return "kan inte starta nätverkstråden: " + reason;
}

std::string workSkipped(const std::string &what)
{
    return "nätverkstråden hoppade över det den gjorde (" + what + ") och går vidare";
}

const char *unknownFailure()
{
    // A literal lives as long as the program, so the pointer stays valid and nobody frees it.
    return "okänt fel";
}

} // namespace mqtt::texts
