#include "printablename.h"

QString printableName(const QString &name)
{
    QString text;
    text.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            text += QLatin1String("\\n");
        else if (u == u'\r')
            text += QLatin1String("\\r");
        else if (u == u'\t')
            text += QLatin1String("\\t");
        else if (u == u'\\')
            text += QLatin1String("\\\\");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0x2028 || u == 0x2029)
            text += QStringLiteral("\\u{%1}").arg(uint(u), 0, 16);
        else
            text += c;
    }
    return text;
}
