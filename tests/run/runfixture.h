#pragma once

#include "deviceerror.h"
#include "fakeclock.h"
#include "fakedevicesource.h"
#include "programrun.h"
#include "runtestaccess.h"
#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A run in process, switching on a thread of its own as in the program: fake devices, a settings
// file of the test's own and a clock that stands still. Its tickers are stopped once it has
// started, so that the tests tick by hand; settle() waits for what was handed to the switching.
class RunFixture
{
protected:
    void startFresh()
    {
        m_runs.clear();
        m_loadFailure.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_devices = std::make_shared<FakeDeviceState>();
        m_clock.setTime(14, 4, 58);
    }

    std::unique_ptr<ProgramRun> makeRun()
    {
        auto run = std::make_unique<ProgramRun>(
            m_clock,
            [this]() -> std::unique_ptr<DeviceSource> {
                if (m_loadFailure)
                    throw DeviceError(QStringLiteral("libTellUsbD101.so"),
                                      QStringLiteral("devTurnOff"), *m_loadFailure);
                return std::make_unique<FakeDeviceSource>(m_devices);
            },
            [this] { return std::make_unique<SettingsStore>(iniPath()); }, recordPath());
        run->setChangeLineDelay(0);
        return run;
    }

    // A run that has started, with its tickers stopped.
    ProgramRun &started()
    {
        m_runs.push_back(makeRun());
        ProgramRun &run = *m_runs.back();
        const std::optional<ProgramRun::StartFailure> failure = run.start();
        if (failure)
            qFatal("the run does not start: %s", qPrintable(failure->message));
        RunTestAccess::stopTicks(run);
        return run;
    }

    static void settle(ProgramRun &run) { RunTestAccess::settle(run); }

    void tickAt(ProgramRun &run, int hour, int minute, int second)
    {
        m_clock.setTime(hour, minute, second);
        RunTestAccess::tick(run, 0);
        RunTestAccess::tick(run, 1);
    }

    QString iniPath() const { return QDir(m_dir->path()).filePath("Brisolva.ini"); }
    QString recordPath() const { return QDir(m_dir->path()).filePath("state/on.json"); }
    void writeIni(const QByteArray &content)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    QByteArray iniBytes() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    FakeClock m_clock;
    std::shared_ptr<FakeDeviceState> m_devices;
    std::optional<QString> m_loadFailure;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<ProgramRun>> m_runs;
};
