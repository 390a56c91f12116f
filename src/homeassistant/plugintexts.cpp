/*
 * Puts each Swedish text together by plain concatenation: keys and values go in exactly as passed,
 * so any quoting or shortening has to be done before the call.
 */
#include "plugintexts.h"

namespace homeassistant::texts {

std::string linkLabel()
{
    return "Home Assistant";
}

std::string passwordReadable(const std::string &readableByOthers)
{
    return "filen har ett lösenord men " + readableByOthers;
}

std::string sectionMissing()
{
    return "[homeassistant] saknas";
}

std::string notATopic(const std::string &key, const std::string &value)
{
    return key + " " + value +
           " i [homeassistant] är inget MQTT-ämne (inga +, #, tomma nivåer eller / först eller "
           "sist)";
}

std::string notAName(const std::string &value, std::size_t longest)
{
    // longest counts bytes, not characters: å takes two in UTF-8, so 40 of them come to 80.
    return "name " + value + " i [homeassistant] går inte att visa som namn (1 till " +
           std::to_string(longest) + " byte UTF-8, inga styrtecken)";
}

std::string notTrueOrFalse(const std::string &key, const std::string &value)
{
    return key + " " + value + " i [homeassistant] ska vara true eller false";
}

} // namespace homeassistant::texts
