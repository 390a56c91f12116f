#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Sets the devices of the tests' fake device library and reads back the calls made to it. The
// library is the one that DeviceLibrary loads from the same path, so both see one state.
class FakeDevices
{
public:
    struct Device
    {
        qint32 id;
        std::optional<QByteArray> name; // none: the library returns a null name
    };

    static QString libraryPath() { return QStringLiteral(FAKE_DEVICE_LIBRARY); }
    static QString incompleteLibraryPath()
    {
        return QStringLiteral(FAKE_DEVICE_LIBRARY_INCOMPLETE);
    }

    FakeDevices() : m_library(libraryPath())
    {
        if (!m_library.load())
            qFatal("fake device library: %s", qPrintable(m_library.errorString()));
        m_setDevices = reinterpret_cast<SetDevices>(m_library.resolve("fakeSetDevices"));
        m_setReportedCount =
            reinterpret_cast<SetReportedCount>(m_library.resolve("fakeSetReportedCount"));
        m_calls = reinterpret_cast<Calls>(m_library.resolve("fakeCalls"));
        m_clearCalls = reinterpret_cast<ClearCalls>(m_library.resolve("fakeClearCalls"));
        m_setProblems = reinterpret_cast<SetProblems>(m_library.resolve("fakeSetProblems"));
        m_setFailsafeOff =
            reinterpret_cast<SetFailsafeOff>(m_library.resolve("fakeSetFailsafeOff"));
        if (!m_setDevices || !m_setReportedCount || !m_calls || !m_clearCalls || !m_setProblems ||
            !m_setFailsafeOff)
            qFatal("fake device library lacks its control functions");
        set({});
    }

    // Replaces the devices, with no switch-off timers, and forgets the calls so far.
    void set(const QList<Device> &devices)
    {
        QList<qint32> ids;
        QList<const char *> names;
        for (const Device &device : devices) {
            ids << device.id;
            names << (device.name ? device.name->constData() : nullptr);
        }
        m_setDevices(qint32(devices.size()), ids.constData(), names.constData());
        m_clearCalls();
    }

    void setReportedCount(qint32 count) { m_setReportedCount(count); }

    // Every call in order: "count", "id <index>", "name <id>", "on <id>", "off <id>".
    QStringList calls() const
    {
        return QString::fromUtf8(m_calls()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // What the library's devTakeProblems hands out next, one problem a line.
    void setProblems(const QByteArray &text)
    {
        m_setProblems(text.isNull() ? nullptr : text.constData());
    }
    void clearCalls() { m_clearCalls(); }
    // What the library's devGetFailsafeOff says of id, until the devices are set again.
    void setFailsafeOff(qint32 id, qint32 seconds) { m_setFailsafeOff(id, seconds); }

private:
    using SetDevices = void (*)(qint32, const qint32 *, const char *const *);
    using SetReportedCount = void (*)(qint32);
    using Calls = const char *(*)();
    using ClearCalls = void (*)();
    using SetProblems = void (*)(const char *);
    using SetFailsafeOff = void (*)(qint32, qint32);

    QLibrary m_library;
    SetDevices m_setDevices = nullptr;
    SetReportedCount m_setReportedCount = nullptr;
    Calls m_calls = nullptr;
    ClearCalls m_clearCalls = nullptr;
    SetProblems m_setProblems = nullptr;
    SetFailsafeOff m_setFailsafeOff = nullptr;
};
