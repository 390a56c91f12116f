#pragma once

#include "devicesfile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <string>

// The pieces an MQTT link in the test's process is made of, as the devices file would give them.
inline builtin::BrokerSettings localBroker(quint16 port, std::chrono::milliseconds exitWait)
{
    builtin::BrokerSettings broker;
    broker.host = "127.0.0.1";
    broker.port = port;
    broker.exitWait = exitWait;
    // Links made one after another in one process would otherwise share an id, and a link's
    // connection still closing could knock the next one off the broker.
    static int made = 0;
    broker.clientId = "brisolva-test-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                      std::to_string(++made);
    return broker;
}

// A tasmota plug whose state is not checked.
inline builtin::MqttCommand tasmotaPlug(const std::string &name, const std::string &topic)
{
    builtin::MqttCommand command;
    command.name = name;
    command.topic = "cmnd/" + topic + "/POWER";
    command.payloadOn = "ON";
    command.payloadOff = "OFF";
    command.confirmWithinSeconds = 0;
    return command;
}
