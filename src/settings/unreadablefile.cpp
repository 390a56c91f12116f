#include "unreadablefile.h"

#include "savefailure.h"
#include "settingstexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>

UnreadableFileRewrite::UnreadableFileRewrite(const QString &file, const QByteArray &unreadable)
    : m_file(file), m_unreadable(unreadable)
{
}

std::optional<QString> UnreadableFileRewrite::keepOldBytes()
{
    QSaveFile copy(keptCopy());
    if (copy.open(QIODevice::WriteOnly) && copy.write(m_unreadable) == m_unreadable.size() &&
        copy.commit())
        return std::nullopt;
    return SettingsTexts::unreadableNotKept(QDir::toNativeSeparators(keptCopy()),
                                            whyNotWritable(keptCopy()));
}

std::optional<QString> UnreadableFileRewrite::writeCleanFile(const QMap<QString, QString> &values)
{
    m_scratch.emplace(QFileInfo(m_file).absolutePath() + QStringLiteral("/.Brisolva-XXXXXX"));
    if (!m_scratch->isValid())
        return whyNotWritable(m_file);
    m_cleanFile = m_scratch->filePath(QFileInfo(m_file).fileName());
    QSettings clean(m_cleanFile, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        clean.setValue(it.key(), it.value());
    clean.sync();
    if (clean.status() != QSettings::NoError)
        return whyNotWritable(m_cleanFile);
    return std::nullopt;
}

std::optional<QString> UnreadableFileRewrite::replaceFile()
{
    QFile cleanFile(m_cleanFile);
    QSaveFile replacement(m_file);
    if (cleanFile.open(QIODevice::ReadOnly) && replacement.open(QIODevice::WriteOnly) &&
        replacement.write(cleanFile.readAll()) >= 0 && replacement.commit())
        return std::nullopt;
    return whyNotWritable(m_file);
}

std::optional<QString> whyUnreadable(const QString &file, QSettings::Status status, bool mustExist)
{
    QFile opened(file);
    if (!opened.exists())
        return mustExist ? std::optional(SettingsTexts::fileMissing()) : std::nullopt;
    if (!opened.open(QIODevice::ReadOnly))
        return SettingsTexts::notOpenedForReading();
    const QByteArray bytes = opened.readAll();
    if (bytes.trimmed().isEmpty())
        return SettingsTexts::fileEmpty();
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return SettingsTexts::savedAsUtf16();
    if (bytes.contains('\0'))
        return SettingsTexts::hasNulls();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return SettingsTexts::notUtf8();
    if (status == QSettings::FormatError)
        return SettingsTexts::notIni();
    return std::nullopt;
}
