#pragma once

#include "devicesource.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

// Devices for a run in process: the list the test sets, and every switching recorded as
// "on <id>" or "off <id>". The run owns the source it loads; the test keeps the state.
struct FakeDeviceState
{
    QList<DeviceEntry> devices;
    QStringList problems;
    bool mayBeOn = false;
    bool tellsMayBeOn = true; // as a library that exports devMayBeOn
    QSet<qint32> refusing;    // ids whose switchings the library refuses
    QStringList calls;
    // Called with each switching as it is made, before it is recorded.
    std::function<void(const QString &call)> onCall;
};

class FakeDeviceSource final : public DeviceSource
{
public:
    explicit FakeDeviceSource(std::shared_ptr<FakeDeviceState> state) : m_state(std::move(state)) {}

    QList<DeviceEntry> readDevices() override { return m_state->devices; }
    QStringList takeProblems() override { return std::exchange(m_state->problems, {}); }
    bool deviceMayBeOn() override { return m_state->mayBeOn; }
    bool tellsMayBeOn() const override { return m_state->tellsMayBeOn; }
    bool turnOn(qint32 id) override { return record(QStringLiteral("on %1").arg(id), id); }
    bool turnOff(qint32 id) override { return record(QStringLiteral("off %1").arg(id), id); }

private:
    bool record(const QString &call, qint32 id)
    {
        if (m_state->onCall)
            m_state->onCall(call);
        m_state->calls << call;
        return !m_state->refusing.contains(id);
    }

    std::shared_ptr<FakeDeviceState> m_state;
};
