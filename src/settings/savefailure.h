#pragma once

#include <QString>

// Why a save failed: names the file and the reason, ready to show.
struct SaveFailure
{
    QString message;
};

SaveFailure saveFailure(const QString &file, const QString &reason);

// Why `file` cannot be written, in the program's own words: Qt says only that access failed, or
// gives an English text. The folder is made on the way, as a save would; the checks write nothing
// else that they leave behind.
QString whyNotWritable(const QString &file);

// The reason for a failed file operation's errno, in the program's own words.
QString errorReason(int error);
