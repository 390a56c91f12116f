#pragma once

#include <QFont>
#include <QString>

// The classic dialog font where it exists. A wider substitute is made smaller until a fixed
// caption box of the given width holds its caption, so that no caption is cut off.
QFont windowFont(const QString &caption, int boxWidth);

// The status labels' bold font.
QFont statusFont();
