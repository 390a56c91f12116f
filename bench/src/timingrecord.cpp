#include "timingrecord.h"

#include <QFile>
#include <QLibrary>
#include <QTextStream>

namespace {
using CallCountFn = size_t (*)();
using CallAtFn = int (*)(size_t, qint32 *, qint32 *, qint64 *);
} // namespace

QList<TimingCall> inProcessCalls(const QString &library)
{
    QList<TimingCall> calls;
    // The same file as the loaded device library, so the same copy of its data.
    QLibrary loaded(library);
    const auto count = reinterpret_cast<CallCountFn>(loaded.resolve("timingCallCount"));
    const auto at = reinterpret_cast<CallAtFn>(loaded.resolve("timingCallAt"));
    if (!count || !at)
        return calls;
    const size_t total = count();
    for (size_t index = 0; index < total; ++index) {
        qint32 kind = 0;
        TimingCall call;
        if (at(index, &kind, &call.id, &call.ns)) {
            call.on = kind == 1;
            calls.append(call);
        }
    }
    return calls;
}

QList<LoggedCall> readDeviceLog(const QString &path)
{
    QList<LoggedCall> calls;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return calls;
    QTextStream lines(&file);
    while (!lines.atEnd()) {
        const QStringList fields = lines.readLine().split(QLatin1Char(' '));
        if (fields.size() == 3)
            calls.append({fields.at(0), fields.at(1).toInt(), fields.at(2).toLongLong()});
    }
    return calls;
}

std::optional<LoggedCall> firstLogged(const QList<LoggedCall> &calls, const QString &what)
{
    for (const LoggedCall &call : calls) {
        if (call.what == what)
            return call;
    }
    return std::nullopt;
}
