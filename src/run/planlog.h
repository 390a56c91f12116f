#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class RunChannels;
struct ChannelPlan;

// The lines that tell in the log what each channel is set to do: at start and after a reload at
// once, after the window's edits once they settle, so that typing "05" tells one line, and for a
// change from outside the window at once, with where it came from. A warning the window shows
// too is handed on once per change of it, not at each telling.
class PlanLog
{
    Q_DISABLE_COPY_MOVE(PlanLog)

public:
    explicit PlanLog(const RunChannels &channels);
    ~PlanLog();

    using Shown = std::function<void(const QString &warning)>;

    // The plan's line, and a warning for each setting that keeps it from switching anything.
    // What the schedule keys make the channel do is handed on too, each line once per change.
    void tell(int channel);
    // The plan's line once the channel has had no change for the delay.
    void tellSettled(int channel);
    // What changed since before, as one line from origin, at once; the plan's line follows
    // once it settles.
    void tellChange(int channel, const ChannelPlan &before, const QString &origin);
    // How long a change waits before its line is told.
    void setDelay(int milliseconds);
    // Where the warnings for the window go (see failsafeWarning).
    void setShown(Shown shown) { m_shown = std::move(shown); }

private:
    const RunChannels &m_channels;
    std::array<std::unique_ptr<QTimer>, 2> m_settle;
    Shown m_shown;
    std::array<std::optional<QString>, 2> m_shownWarning; // the last handed on, per channel
    std::array<QStringList, 2> m_shownNotices;            // of the keys, likewise
};
