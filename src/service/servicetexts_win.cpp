#include "servicetexts.h"

QString ServiceTexts::stopTheOther(std::optional<qint64> pid)
{
    if (pid) {
        return tr("Stäng det andra fönstret, eller avsluta det i Aktivitetshanteraren "
                  "(Ctrl+Skift+Esc, fliken Information): brisolva.exe eller "
                  "brisolva-headless.exe med PID %1")
            .arg(*pid);
    }
    return tr("Stäng det andra fönstret, eller avsluta det i Aktivitetshanteraren "
              "(Ctrl+Skift+Esc, fliken Information): brisolva.exe eller brisolva-headless.exe");
}
