#pragma once

#include <QByteArray>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A settings file that QSettings could not parse. QSettings still writes such a file, but reports
// an error for it from then on, which would hide a real write failure. So the old bytes are kept
// for the user as "<file>.bad", and a clean file with this run's values replaces the file in one
// step. Each step gives the reason it failed, or nothing.
class UnreadableFileRewrite
{
public:
    UnreadableFileRewrite(const QString &file, const QByteArray &unreadable);

    QString keptCopy() const { return m_file + QStringLiteral(".bad"); }

    // The old bytes, as "<file>.bad".
    std::optional<QString> keepOldBytes();
    // The clean file, made aside (in the same folder, so that the replacement is a rename).
    std::optional<QString> writeCleanFile(const QMap<QString, QString> &values);
    // The clean file put in the file's place. No QSettings of the file may be open by then: it
    // would write the file again.
    std::optional<QString> replaceFile();

private:
    QString m_file;
    QByteArray m_unreadable;
    std::optional<QTemporaryDir> m_scratch;
    QString m_cleanFile;
};

// Why a settings file that should hold values gives none that can be trusted: it cannot be
// opened, it is empty or blank (most likely an edit saved half-way), it is not UTF-8 text (such
// as UTF-16 from an editor on Windows), or QSettings could not parse it. A missing file is a
// first start unless mustExist. None when it was read.
std::optional<QString> whyUnreadable(const QString &file, QSettings::Status status, bool mustExist);
