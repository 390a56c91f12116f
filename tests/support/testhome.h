#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// A home of the test's own for the whole test process: HOME and the XDG folders point into a
// temporary folder made for this run, so neither the test nor a program it starts reads or
// writes the user's files. Qt works out these folders once per process, so this must exist
// before the application object does; BRISOLVA_TEST_MAIN sees to that.
class TestHome
{
    Q_DISABLE_COPY_MOVE(TestHome)

public:
    TestHome()
    {
        if (s_current)
            qFatal("one test home per process");
        if (!m_dir.isValid())
            qFatal("no temporary folder for the test's home: %s", qPrintable(m_dir.errorString()));
        point("HOME", "home");
        point("XDG_CONFIG_HOME", "config");
        point("XDG_CONFIG_DIRS", "config-dirs");
        point("XDG_DATA_HOME", "data");
        point("XDG_CACHE_HOME", "cache");
        point("XDG_STATE_HOME", "state");
        // Qt refuses a runtime folder that others may enter.
        point("XDG_RUNTIME_DIR", "runtime");
        QFile::setPermissions(path("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The tests are written for a window that no one sees and for texts in UTF-8, whatever
        // the session they are run from.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("LC_ALL", "C.UTF-8");
        s_current = this;
    }

    ~TestHome() { s_current = nullptr; }

    static const TestHome &current()
    {
        if (!s_current)
            qFatal("the test has no home of its own: use BRISOLVA_TEST_MAIN");
        return *s_current;
    }

    QString path(const QString &relative) const { return QDir(m_dir.path()).filePath(relative); }
    QString configHome() const { return path("config"); }
    // Where the program keeps its settings in this home.
    QString settingsFolder() const { return path("config/Brisolva"); }

private:
    void point(const char *variable, const QString &folder)
    {
        if (!QDir(m_dir.path()).mkpath(folder))
            qFatal("cannot make %s", qPrintable(path(folder)));
        qputenv(variable, QFile::encodeName(path(folder)));
    }

    QTemporaryDir m_dir;
    static inline const TestHome *s_current = nullptr;
};
