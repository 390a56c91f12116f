#pragma once

#include <QLibraryInfo>
#include <QString>

class QCoreApplication;

// Installs Qt's own texts in Swedish (the line edits' context menus, standard buttons), whatever
// the system's locale, from Qt's translations folder or the one given. Where they are not
// installed nothing changes and Qt's English texts remain: returns false.
bool installQtSwedish(QCoreApplication &app,
                      const QString &folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
