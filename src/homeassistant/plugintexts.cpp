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

} // namespace homeassistant::texts
