#pragma once

#include "devicelibrary.h"
#include "fakeclock.h"
#include "fakedevices.h"
#include "form1.h"
#include "programrun.h"
#include "runtestaccess.h"
#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// The window as the window tests make it, on a run with the tests' fake device library, a
// settings file of the test's own and a clock that stands still. The one place where tests put
// a device library, a settings store, the run and the window together. A test class derives
// from it (after QObject), calls startFresh() in init() and destroyWindow() in cleanup().
class WindowFixture
{
protected:
    // A new settings folder, no devices, and the clock at 14:04:58.
    void startFresh()
    {
        destroyWindow();
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            qFatal("no temporary folder for the settings");
        m_fake.set({});
        m_fake.setProblems({});
        m_clock.setTime(14, 4, 58);
    }

    // The window on a started run, with its load handler run unless told otherwise. The
    // tickers are stopped, so the tests tick by hand, and the device calls of the start are
    // forgotten.
    Form1 &createWindow(bool load = true, const QString &settingsFile = {})
    {
        destroyWindow();
        const QString file = settingsFile.isEmpty() ? iniPath() : settingsFile;
        m_run = std::make_unique<ProgramRun>(
            m_clock,
            [] { return std::make_unique<DeviceLibrary>(QStringList{FakeDevices::libraryPath()}); },
            [file] { return std::make_unique<SettingsStore>(file); },
            QDir(m_dir->path()).filePath("state/on.json"));
        if (const std::optional<ProgramRun::StartFailure> failure = m_run->start())
            qFatal("the run does not start: %s", qPrintable(failure->message));
        RunTestAccess::stopTicks(*m_run);
        m_window = std::make_unique<Form1>(*m_run);
        if (load)
            m_window->load();
        m_fake.clearCalls();
        return *m_window;
    }

    // The window and its run, so that the file can be read as a next start would.
    void destroyWindow()
    {
        m_window.reset();
        m_run.reset();
    }

    ProgramRun &run() { return *m_run; }

    template <typename T> T *child(const char *name) const
    {
        T *found = m_window ? m_window->findChild<T *>(QString::fromLatin1(name)) : nullptr;
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    QString settingsFolder() const { return m_dir->path(); }
    QString iniPath() const { return QDir(m_dir->path()).filePath("Brisolva.ini"); }
    void writeIni(const QString &content)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }

    FakeDevices m_fake;
    FakeClock m_clock;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProgramRun> m_run;
    std::unique_ptr<Form1> m_window;
};
