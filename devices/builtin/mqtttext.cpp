#include "mqtttext.h"

#include <mosquitto.h>

namespace builtin {

bool validUtf8(const std::string &text)
{
    return mosquitto_validate_utf8(text.data(), int(text.size())) == MOSQ_ERR_SUCCESS;
}

bool validTopic(const std::string &topic)
{
    return !topic.empty() && validUtf8(topic) &&
           mosquitto_pub_topic_check(topic.c_str()) == MOSQ_ERR_SUCCESS;
}

} // namespace builtin
