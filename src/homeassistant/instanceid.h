/*
 * This Brisolva's own id, which every unique_id, the device's identifier and the default base
 * topic are made from: random, made once and kept beside the settings, so that it stays the
 * same across restarts, renamed devices and a changed host name, and two Brisolvas on one
 * broker never share it.
 */
#pragma once

#include <QString>

struct InstanceId
{
    QString id;      // empty when there is none to use
    QString problem; // why, as a line
};

// folder/instance-id, made with 16 random hexadecimal digits when it is missing. It is written
// whole to a file of its own first and then linked into place, so that a file that is there
// always holds a whole id, and one made meanwhile by someone else is taken rather than
// overwritten.
InstanceId instanceId(const QString &folder);

// Letters, digits, "_" and "-", as a discovery topic's object id and a topic level allow.
bool validInstanceId(const QString &id);
