#include "servicetexts.h"

QString ServiceTexts::stopTheOther(std::optional<qint64> pid)
{
    // The command is the same in every language.
    const QString kill = pid ? QStringLiteral("kill %1").arg(*pid) : QStringLiteral("kill PID");
    return tr("Stäng det andra fönstret, eller stoppa det: %1, eller om det körs som tjänst: "
              "systemctl --user stop brisolva")
        .arg(kill);
}
