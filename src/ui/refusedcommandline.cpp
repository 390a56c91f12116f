#include "refusedcommandline.h"

#include "processsignals.h"
#include "servicetexts.h"
#include "translations.h"
#include "uitexts.h"

#include <QApplication>
#include <QMessageBox>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

void showRefusedCommandLine(QApplication &app, const QString &refusal)
{
    installQtSwedish(app);
    QMessageBox box(QMessageBox::Critical, UiTexts::programName(),
                    UiTexts::commandLineRefused(refusal, ServiceTexts::refusedHint()));
    const ProcessSignals processSignals;
    QObject::connect(&processSignals, &ProcessSignals::stop, &box, &QMessageBox::reject);
    QObject::connect(&processSignals, &ProcessSignals::reload, &box, &QMessageBox::reject);
    box.exec();
}

bool standardErrorUnseen()
{
#ifdef Q_OS_UNIX
    return !::isatty(STDERR_FILENO);
#else
    return true;
#endif
}
