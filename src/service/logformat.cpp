#include "logformat.h"

#include "logwriter.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>

namespace {

common::Priority priorityOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return common::Priority::Debug;
    case QtInfoMsg:
        return common::Priority::Info;
    case QtWarningMsg:
        return common::Priority::Warning;
    case QtCriticalMsg:
        return common::Priority::Error;
    case QtFatalMsg:
        return common::Priority::Critical;
    }
    return common::Priority::Info;
}

void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The moment of the message, not of its writing, which may come later.
    const auto at = std::chrono::system_clock::now();
    QByteArray text;
    const QByteArray category(context.category ? context.category : "");
    // Qt's own messages say where they come from; the program's speak for themselves.
    if (!category.startsWith("brisolva") && category != "default")
        text += category + ": ";
    text += message.toUtf8();
    const std::string_view line(text.constData(), std::size_t(text.size()));
    if (type == QtFatalMsg)
        common::standardErrorLog().writeNow(priorityOf(type), line, at);
    else
        common::standardErrorLog().write(priorityOf(type), line, at);
}

} // namespace

void installLogFormat()
{
    // Made now, so that it is finished at exit after whatever else was set up for the exit.
    common::standardErrorLog();
    qInstallMessageHandler(writeMessage);
}
