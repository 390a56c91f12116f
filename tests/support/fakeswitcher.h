#pragma once

#include "switcher.h"

#include <QSet>
#include <QStringList>

// Records every switching as "on <id>" or "off <id>"; ids in failing() report failure.
class FakeSwitcher final : public Switcher
{
public:
    bool turnOn(qint32 id) override { return record(QStringLiteral("on %1").arg(id), id); }
    bool turnOff(qint32 id) override { return record(QStringLiteral("off %1").arg(id), id); }

    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    void setFailing(const QSet<qint32> &ids) { m_failing = ids; }

private:
    bool record(const QString &call, qint32 id)
    {
        m_calls << call;
        return !m_failing.contains(id);
    }

    QStringList m_calls;
    QSet<qint32> m_failing;
};
