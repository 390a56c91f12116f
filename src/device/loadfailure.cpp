#include "loadfailure.h"

#include <QRegularExpression>

namespace {
// The loader's own part of QLibrary's "Cannot load library FILE: (LOADER TEXT)", without the
// file it begins with; in other forms (a translated frame, another platform) the text whole.
QString loaderDetail(const QString &file, const QString &loaderText)
{
    QString detail = loaderText;
    const QString opening = file + QStringLiteral(": (");
    if (const qsizetype at = detail.indexOf(opening);
        at >= 0 && detail.endsWith(QLatin1Char(')'))) {
        detail = detail.mid(at + opening.size());
        detail.chop(1);
    }
    const QString ownName = file + QStringLiteral(": ");
    if (detail.startsWith(ownName))
        detail = detail.mid(ownName.size());
    return detail;
}
} // namespace

QString loadFailureReason(const QString &file, const QString &loaderText)
{
    const QString detail = loaderDetail(file, loaderText);
    const auto has = [&detail](const char *text) { return detail.contains(QLatin1String(text)); };

    if (has("file too short"))
        return QStringLiteral("filen är för kort för att vara ett bibliotek");
    if (has("invalid ELF header"))
        return QStringLiteral("filen är inget bibliotek för Linux (den saknar ELF-huvud)");
    if (has("Is a directory"))
        return QStringLiteral("det är en mapp, inte ett bibliotek");
    if (has("cannot dynamically load position-independent executable") ||
        has("cannot dynamically load executable"))
        return QStringLiteral("filen är ett program, inte ett bibliotek");
    if (has("wrong ELF class")) {
        const int own = int(sizeof(void *)) * 8;
        return QStringLiteral("biblioteket är byggt för %1 bitar, programmet för %2")
            .arg(has("ELFCLASS32") ? 32 : 64)
            .arg(own);
    }
    if (has("failed to map segment"))
        return QStringLiteral("filen kunde inte läsas in i minnet (ligger den på ett filsystem "
                              "monterat med noexec?)");

    static const QRegularExpression symbol(QStringLiteral("undefined symbol: (\\S+)"));
    if (const QRegularExpressionMatch match = symbol.match(detail); match.hasMatch())
        return QStringLiteral("biblioteket använder %1, som inget av de laddade biblioteken har")
            .arg(match.captured(1));
    static const QRegularExpression version(QStringLiteral("version `([^']+)' not found"));
    if (const QRegularExpressionMatch match = version.match(detail); match.hasMatch())
        return QStringLiteral("biblioteket kräver %1, som systemets bibliotek inte har")
            .arg(match.captured(1));
    static const QRegularExpression notOpened(
        QStringLiteral("^(.*): cannot open shared object file: (.*)$"));
    if (const QRegularExpressionMatch match = notOpened.match(detail); match.hasMatch()) {
        const QString needed = match.captured(1);
        const bool denied = match.captured(2).contains(QLatin1String("Permission denied"));
        if (denied)
            return QStringLiteral("behörighet saknas att läsa %1").arg(needed);
        return QStringLiteral("biblioteket behöver %1, som inte hittas").arg(needed);
    }
    return QStringLiteral("systemet kan inte ladda det: %1").arg(detail);
}
