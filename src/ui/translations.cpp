#include "translations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

bool installQtSwedish(QCoreApplication &app, const QString &folder)
{
    // Debian ships Qt's Swedish texts as one file, qt_sv.qm.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Swedish), QStringLiteral("qt"), QStringLiteral("_"),
                          folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
