/*
 * Finding and loading the Home Assistant plugin, as the program finds its device library:
 * by full path only, beside the program's own device library, never by a bare name or from
 * the working directory, and never a file that other users can replace.
 */
#pragma once

#include "link.h"

#include <QString>
#include <QStringList>

// In the program's folder when run from the build tree, in the install's library folder when
// installed: where the built-in device library and its MQTT plugin are.
QStringList pluginCandidates(const QString &programDir);

// The entry point of the first candidate that exists; null, with problem set to the line for
// the user, when none can be used. Once loaded, the plugin stays loaded.
homeassistant::TransportFactory loadPlugin(const QStringList &candidates, QString &problem);

// Why other users could replace the file: it, or a folder on its way that everyone may write to
// without the sticky bit; empty when they cannot.
QString writableByOthers(const QString &path);
