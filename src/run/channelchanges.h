#pragma once

#include <QLatin1String>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

class PlanLog;
class RunChannels;
class SettingsStore;

// Every change a front end makes to a channel's values while the run runs, applied from the
// next switching on. The window's edits are taken as they come (it has held them to what its
// fields take already), told once they settle and saved when the window closes. A change from
// outside the window, such as a home dashboard, is taken as the window takes what the user
// types (at most two characters, a number above 59 as "59"; a duration within the slider's
// range), told at once with where it came from, shown in the window and saved, only the value
// that changed: at once, and then at most once a second with the latest values, so that a
// flood of changes does not write the file hundreds of times. A value the window would not take
// is refused with a line and changes nothing.
class ChannelChanges : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChannelChanges)

public:
    ChannelChanges(RunChannels &channels, PlanLog &log, QObject *parent = nullptr);

    // Where a change from outside is saved: the store the values now come from. What is still
    // to be saved goes to the store before.
    void setStore(SettingsStore &store);
    // Saves now what a change from outside left to be saved; at the stop.
    void savePending();
    // How long after a save the next waits; for tests.
    void setSaveWait(int milliseconds) { m_saveWait.setInterval(milliseconds); }

    // The window's.
    void selectDevice(int channel, qsizetype entry);
    void setMinuteText(int channel, const QString &text);
    // Held to the slider's range.
    void setDuration(int channel, int seconds);

    // From outside the window; origin names where the change came from in the log. False when
    // refused.
    bool changeMinutes(int channel, const QString &text, const QString &origin);
    bool changeDuration(int channel, int seconds, const QString &origin);
    // A schedule key by its name in the settings ("Paused", "Hours", ...), its text read as in
    // the file; an empty text is the key's absence. Saved at once, as the values above are.
    bool changeScheduleKey(int channel, QLatin1String key, const QString &text,
                           const QString &origin);

signals:
    // A change from outside the window was taken: the window shows the channel's values anew.
    void valuesChanged(int channel);

private:
    void saveValue(int channel, QLatin1String key, const QString &text);
    void save();

    RunChannels &m_channels;
    PlanLog &m_log;
    SettingsStore *m_store = nullptr;
    QTimer m_saveWait;
    bool m_unsaved = false;
};
