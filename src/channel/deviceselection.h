#pragma once

#include <QString>
#include <QStringList>

// Which device list entry a name selects. Names are compared exactly (case and blanks count),
// and the first of equal names wins; -1 is no entry.
qsizetype firstEntryNamed(const QStringList &names, const QString &name);

// The entry selected once the list's edit field shows text: the selected entry while the field
// still shows its name (so a second entry of the same name stays picked), otherwise the first
// entry of that name, otherwise none.
qsizetype entryForEditText(const QStringList &names, qsizetype selected, const QString &text);
