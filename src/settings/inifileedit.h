#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Changes to an INI file that leave the rest of it as it was, byte for byte: its comments, the
// order of its sections and keys, and the quoting of the values not changed. Read as QSettings
// reads such a file (a key's last line wins, a section may come more than once), and each value
// written as QSettings writes it, so that QSettings reads it back exactly.
struct IniChange
{
    QString section;
    QString key;
    QString value;
};

// The file with each change made: the value of the key's last line in its section replaced,
// else a line added to the section's last block, else the section added at the end.
QByteArray editedIniFile(QByteArray file, const QList<IniChange> &changes);

// A text value as QSettings writes it after "key=": escaped, and quoted where it has to be.
QByteArray iniValueText(const QString &value);

// The line (from 1) on which QSettings reads the key's value in the section; none when the file
// does not set it.
std::optional<int> iniKeyLine(const QByteArray &file, const QString &section, const QString &key);
