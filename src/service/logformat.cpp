#include "logformat.h"

#include "clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
bool g_toJournal = false;

// JOURNAL_STREAM holds "device:inode" of the journal's stream; a child that got another stderr
// must not take it for the journal.
bool stderrIsJournal()
{
#ifdef Q_OS_UNIX
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    const qsizetype colon = stream.indexOf(':');
    struct stat info = {};
    if (colon < 0 || ::fstat(2, &info) != 0)
        return false;
    return stream.left(colon).toULongLong() == info.st_dev &&
           stream.mid(colon + 1).toULongLong() == info.st_ino;
#else
    return false;
#endif
}

// syslog's priorities, which the journal reads from a "<N>" in front of a line.
int priority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 7;
    case QtInfoMsg:
        return 6;
    case QtWarningMsg:
        return 4;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 2;
    }
    return 6;
}

void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QByteArray line;
    if (g_toJournal) {
        line = '<' + QByteArray::number(priority(type)) + '>';
    } else {
        // The kept UTC offset: no time-zone lookup on the tick that switches.
        static const SystemClock clock;
        line = clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")).toUtf8();
    }
    const QByteArray category(context.category ? context.category : "");
    // Qt's own messages say where they come from; the program's speak for themselves.
    if (!category.startsWith("brisolva") && category != "default")
        line += category + ": ";
    line += message.toUtf8();
    line += '\n';
    // A write that fails (a reader gone, a full disk) changes nothing: the switching goes on.
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}
} // namespace

void installLogFormat()
{
    g_toJournal = stderrIsJournal();
    qInstallMessageHandler(writeMessage);
}
