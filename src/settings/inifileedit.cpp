#include "inifileedit.h"

#include <QByteArrayView>

namespace {
constexpr QByteArrayView kUtf8Bom("\xef\xbb\xbf");

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isSpecial(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

struct LogicalLine
{
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1; // where the '=' outside quotes is; -1: none
};

// One line as QSettings' INI reader takes it: leading blanks and comment lines skipped, a quoted
// line break or an escaped one kept inside the line, and an unquoted ';' ending it.
bool readLogicalLine(QByteArrayView data, qsizetype &pos, LogicalLine &line)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    qsizetype start = pos;
    while (start < size && isSpace(data[start]))
        ++start;
    qsizetype i = start;
    while (i < size) {
        const char ch = data[i];
        if (!isSpecial(ch)) {
            ++i;
            continue;
        }
        ++i;
        if (ch == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (i == start + 1) { // a ';' that begins a line: a comment to its end
            while (i < size && data[i] != '\n' && data[i] != '\r')
                ++i;
            while (i < size && isSpace(data[i]))
                ++i;
            start = i;
        } else if (!inQuotes) {
            --i;
            break;
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

// The end of the physical line that holds position at, after its line break.
qsizetype physicalLineEnd(QByteArrayView data, qsizetype at)
{
    while (at < data.size() && data[at] != '\n' && data[at] != '\r')
        ++at;
    if (at < data.size() && data[at] == '\r')
        ++at;
    if (at < data.size() && data[at] == '\n')
        ++at;
    return at;
}

struct Found
{
    qsizetype valueStart = -1; // the key's last line: its value, blanks around it left out
    qsizetype valueEnd = -1;
    qsizetype blockEnd = -1; // after the last line of the section's last block
};

QString sectionName(QByteArrayView line)
{
    qsizetype end = line.indexOf(']');
    if (end < 0)
        end = line.size();
    return QString::fromUtf8(line.sliced(1, end - 1).trimmed());
}

Found find(QByteArrayView data, const QString &section, const QString &key)
{
    Found found;
    QString current;
    qsizetype pos = data.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    LogicalLine line;
    while (readLogicalLine(data, pos, line)) {
        const QByteArrayView text = data.sliced(line.start, line.length);
        const bool inSection = current == section;
        if (text.startsWith('[')) {
            current = sectionName(text);
            if (current == section)
                found.blockEnd = physicalLineEnd(data, line.start + line.length);
            continue;
        }
        if (!inSection)
            continue;
        found.blockEnd = physicalLineEnd(data, line.start + line.length);
        if (line.equals < 0 ||
            QString::fromUtf8(data.sliced(line.start, line.equals - line.start).trimmed()) != key)
            continue;
        qsizetype start = line.equals + 1;
        qsizetype end = line.start + line.length;
        while (start < end && isBlank(data[start]))
            ++start;
        while (end > start && isBlank(data[end - 1]))
            --end;
        found.valueStart = start;
        found.valueEnd = end;
    }
    return found;
}
} // namespace

QByteArray editedIniFile(QByteArray file, const QList<IniChange> &changes)
{
    const QByteArray lineBreak = file.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    for (const IniChange &change : changes) {
        const QByteArray value = iniValueText(change.value);
        const Found found = find(file, change.section, change.key);
        if (found.valueStart >= 0) {
            file.replace(found.valueStart, found.valueEnd - found.valueStart, value);
            continue;
        }
        const QByteArray keyLine = change.key.toUtf8() + '=' + value + lineBreak;
        if (found.blockEnd >= 0) {
            QByteArray insert = keyLine;
            const bool ends = found.blockEnd == 0 || file.at(found.blockEnd - 1) == '\n' ||
                              file.at(found.blockEnd - 1) == '\r';
            if (!ends)
                insert.prepend(lineBreak);
            file.insert(found.blockEnd, insert);
            continue;
        }
        if (!file.isEmpty() && !file.endsWith('\n') && !file.endsWith('\r'))
            file += lineBreak;
        if (!file.isEmpty() && file != kUtf8Bom)
            file += lineBreak;
        file += '[' + change.section.toUtf8() + ']' + lineBreak + keyLine;
    }
    return file;
}

std::optional<int> iniKeyLine(const QByteArray &file, const QString &section, const QString &key)
{
    const Found found = find(file, section, key);
    if (found.valueStart < 0)
        return std::nullopt;
    return int(file.left(found.valueStart).count('\n')) + 1;
}

QByteArray iniValueText(const QString &value)
{
    QString text = value;
    if (text.contains(QChar::Null))
        text = QStringLiteral("@String(") + text + QLatin1Char(')');
    else if (text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));

    QByteArray result;
    result.reserve(text.size() * 3 / 2);
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch == u';' || ch == u',' || ch == u'=')
            needsQuotes = true;
        const bool hexDigit =
            (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
        if (escapeNextIfDigit && hexDigit) {
            result += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case u'\0':
            result += "\\0";
            escapeNextIfDigit = true;
            break;
        case u'\a':
            result += "\\a";
            break;
        case u'\b':
            result += "\\b";
            break;
        case u'\f':
            result += "\\f";
            break;
        case u'\n':
            result += "\\n";
            break;
        case u'\r':
            result += "\\r";
            break;
        case u'\t':
            result += "\\t";
            break;
        case u'\v':
            result += "\\v";
            break;
        case u'"':
        case u'\\':
            result += '\\';
            result += char(ch);
            break;
        default:
            if (ch <= 0x1F) {
                result += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else if (ch < 0x80) {
                result += char(ch);
            } else {
                // As UTF-8, a run at a time, so that a surrogate pair stays one character.
                qsizetype end = i + 1;
                while (end < text.size() && text.at(end).unicode() >= 0x80)
                    ++end;
                result += QStringView(text).sliced(i, end - i).toUtf8();
                i = end - 1;
            }
        }
    }
    if (needsQuotes || result.startsWith(' ') || result.endsWith(' ')) {
        result.prepend('"');
        result += '"';
    }
    return result;
}
