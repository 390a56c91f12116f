/*
 * Turns the dynamic loader's error text into one of the program's own messages. The frame around
 * the loader's words is cut off first; then known phrases are looked for as plain substrings, and
 * after them three patterns that also pull out a name. The first hit decides, and a text that
 * matches nothing is passed on as it was left by the cutting.
 */
#include "loadfailure.h"

#include "devicetexts.h"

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
    // The loader may name the file once more inside the frame. For "/a/x.so" the text "Cannot load
    // library /a/x.so: (/a/x.so: file too short)" is "/a/x.so: file too short" after the first cut
    // and "file too short" after this one.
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
        return DeviceTexts::fileTooShort();
    if (has("invalid ELF header"))
        return DeviceTexts::notAnElfFile();
    if (has("Is a directory"))
        return DeviceTexts::isAFolder();
    if (has("cannot dynamically load position-independent executable") ||
        has("cannot dynamically load executable"))
        return DeviceTexts::isAProgram();
    // The class in the text is the file's; the pointer size gives the program's own. ELFCLASS32 in
    // a 64-bit program gives 32 and 64.
    if (has("wrong ELF class"))
        return DeviceTexts::wrongBits(has("ELFCLASS32") ? 32 : 64, int(sizeof(void *)) * 8);
    if (has("failed to map segment"))
        return DeviceTexts::cannotMap();

    static const QRegularExpression symbol(QStringLiteral("undefined symbol: (\\S+)"));
    if (const QRegularExpressionMatch match = symbol.match(detail); match.hasMatch())
        return DeviceTexts::undefinedSymbol(match.captured(1));
    static const QRegularExpression version(QStringLiteral("version `([^']+)' not found"));
    if (const QRegularExpressionMatch match = version.match(detail); match.hasMatch())
        return DeviceTexts::versionMissing(match.captured(1));
    // The name before the phrase is the file that could not be opened. loaderDetail has to run
    // first: with the library's own name still in front, the library would be reported as its own
    // missing dependency.
    static const QRegularExpression notOpened(
        QStringLiteral("^(.*): cannot open shared object file: (.*)$"));
    if (const QRegularExpressionMatch match = notOpened.match(detail); match.hasMatch()) {
        const QString needed = match.captured(1);
        const bool denied = match.captured(2).contains(QLatin1String("Permission denied"));
        return denied ? DeviceTexts::dependencyNotReadable(needed)
                      : DeviceTexts::dependencyMissing(needed);
    }
    return DeviceTexts::otherLoadFailure(detail);
}
