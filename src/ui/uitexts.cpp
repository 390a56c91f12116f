#include "uitexts.h"

// Arguments go in through one arg() call: a text that holds "%1" is then shown as it is.

QString UiTexts::programName()
{
    return tr("Brisolva");
}

QString UiTexts::chooseDevice()
{
    return tr("Välj enhet");
}

QString UiTexts::couldNotStart(const QString &message)
{
    return tr("Brisolva kunde inte starta.\n\n%1").arg(message);
}

QString UiTexts::commandLineRefused(const QString &refusal, const QString &hint)
{
    return tr("Brisolva kunde inte starta.\n\n%1\n%2").arg(refusal, hint);
}

QString UiTexts::devicesHaveProblems()
{
    return tr("Enheterna har problem. Brisolva kör vidare med de enheter som går att använda.");
}

QString UiTexts::earlierLinesHidden(qsizetype count)
{
    if (count == 1)
        return tr("1 tidigare rad visas inte; loggen har alla.");
    return tr("%1 tidigare rader visas inte; loggen har alla.").arg(count);
}

QString UiTexts::cutLine(const QString &start)
{
    return tr("%1…").arg(start);
}

QString UiTexts::displayUnavailable(const QString &display)
{
    return tr("skärmen kan inte öppnas (%1): ingen grafisk session svarar där.\nStarta Brisolva i "
              "en grafisk session eller över ssh -X, eller kör utan fönster: brisolva --headless")
        .arg(display);
}

QString UiTexts::noDisplayNamed()
{
    return tr("ingen DISPLAY eller WAYLAND_DISPLAY");
}
