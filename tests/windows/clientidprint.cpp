// Prints the MQTT client id that this process would connect with when the devices file gives
// none: for the test of two programs under Wine, whose prefixes hand out equal PIDs.
#include "mqttclient.h"

#include <cstdio>

int main()
{
    std::printf("%s\n", mqtt::defaultClientId().c_str());
    return 0;
}
