#include "windowfonts.h"

#include <QFontMetrics>

QFont windowFont(const QString &caption, int boxWidth)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    for (double size = 8.0; size >= 7.0; size -= 0.5) {
        font.setPointSizeF(size);
        if (QFontMetrics(font).horizontalAdvance(caption) <= boxWidth)
            break;
    }
    return font;
}

QFont statusFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    font.setWeight(QFont::Bold);
    return font;
}
