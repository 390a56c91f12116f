#include "deviceselection.h"

qsizetype firstEntryNamed(const QStringList &names, const QString &name)
{
    return names.indexOf(name);
}

qsizetype entryForEditText(const QStringList &names, qsizetype selected, const QString &text)
{
    if (selected >= 0 && selected < names.size() && names.at(selected) == text)
        return selected;
    return firstEntryNamed(names, text);
}
