// The watch over the device library's calls: a call past its bound is told while it is still
// under way, once, and again when it returns; every call gets its own bound.
#include "callwatch.h"
#include "testmain.h"

#include <QTest>

#include <mutex>

using namespace std::chrono_literals;

namespace {
// What the watch told, from its own thread or the caller's.
class Told
{
public:
    CallWatch::Told told()
    {
        CallWatch::Told told;
        told.overdue = [this](const CallWatch::Call &call, qint64) {
            add("overdue " + call.text());
        };
        told.answered = [this](const CallWatch::Call &call, qint64) {
            add("answered " + call.text());
        };
        return told;
    }

    QStringList lines() const
    {
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    void add(const QString &line)
    {
        const std::lock_guard lock(m_mutex);
        m_lines << line;
    }

    mutable std::mutex m_mutex;
    QStringList m_lines;
};

CallWatch::Call turnOn(const QString &name, qint32 id)
{
    return {QStringLiteral("devTurnOn"), DeviceEntry{id, name}};
}
} // namespace

class TestCallWatch : public QObject
{
    Q_OBJECT

private slots:
    // Nobody wakes the watch's thread for the call: only the alarm set at its start does.
    void aCallPastItsBoundIsToldWhileUnderWayThenAnswered()
    {
        Told told;
        CallWatch watch(told.told(), 50ms);
        watch.enter(turnOn("Pump", 3));
        const QString overdue = "overdue " + turnOn("Pump", 3).text();
        QTRY_COMPARE(told.lines(), QStringList{overdue});
        QVERIFY(watch.overdue());
        QCOMPARE(watch.overdue()->call.text(), turnOn("Pump", 3).text());
        watch.leave();
        QCOMPARE(told.lines(), QStringList({overdue, "answered " + turnOn("Pump", 3).text()}));
        QVERIFY(!watch.overdue());
    }

    // After calls within their bound, each of whose alarms was cleared, the next call that
    // hangs still gets an alarm of its own.
    void eachCallHasABoundOfItsOwn()
    {
        Told told;
        CallWatch watch(told.told(), 50ms);
        for (qint32 id = 1; id <= 20; ++id) {
            watch.enter(turnOn("Snabb", id));
            watch.leave();
        }
        watch.enter(turnOn("Lampa", 21));
        // A quick one may also have outlasted its bound on a busy machine and been told.
        QTRY_VERIFY2(told.lines().contains("overdue " + turnOn("Lampa", 21).text()),
                     qPrintable(told.lines().join('\n')));
        watch.leave();
    }

    void aCallUnderWayWhenTheWatchEndsHoldsNothingUp()
    {
        Told told;
        {
            CallWatch watch(told.told(), CallWatch::kBound);
            watch.enter(turnOn("Pump", 3));
        }
        QCOMPARE(told.lines(), QStringList());
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestCallWatch)
#include "tst_callwatch.moc"
