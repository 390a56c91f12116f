#pragma once

#include "schedule.h"

#include <QStandardItemModel>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class Clock;
class DeviceLibrary;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class SettingsStore;
struct SaveFailure;

namespace Ui {
class Form1;
}

// The program's one window: both channels side by side. The controls hold the channels' inputs;
// this class moves them into the channels and shows the channels' status.
class Form1 : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form1)

public:
    // The timers run from here on; ticks are handled once the event loop runs.
    Form1(DeviceLibrary &devices, SettingsStore &settings, const Clock &clock,
          QWidget *parent = nullptr);
    ~Form1() override;

    // Prepares both channels before the window is first shown. Throws DeviceError.
    void load();
    // Closes as the close button does, but a failed save is only printed: a shutdown that sent
    // the stop would otherwise wait on a message box until it kills the program.
    void closeForStop();
    // Saves and switches off as a close does, without showing anything: for an end that no
    // close event announces (the display went away). Returns the save failure's message, if any.
    std::optional<QString> unloadQuietly();

    const Channel &channel(int index) const { return m_schedule.channel(index); }
    // The tick timer of a channel; tests drive the ticks through it.
    SecondTicker &timer(int index) { return m_schedule.ticker(index); }

signals:
    // After the six values are saved and the devices switched off, just before the window closes.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // One channel's controls and the device list entry it switches.
    struct ChannelView
    {
        int index = 0;
        QComboBox *list = nullptr;
        QLineEdit *minutes = nullptr;
        QSlider *duration = nullptr;
        QLabel *durationLabel = nullptr;
        QLabel *status = nullptr;
        Channel *channel = nullptr;
        qsizetype selectedEntry = -1;
        // The user changed the device field in this run, so what it selects now is saved.
        bool deviceChanged = false;
    };

    void setUpChannel(ChannelView &view);
    void fillDeviceLists();
    void restoreSettings();
    std::optional<SaveFailure> saveSettings();
    std::optional<SaveFailure> finishRun();

    void clampMinuteField(ChannelView &view);
    void updateDurationLabel(ChannelView &view);
    void selectEntry(ChannelView &view, qsizetype entry);
    void followEditText(ChannelView &view, const QString &text);
    void showStatus(ChannelView &view);

    std::unique_ptr<Ui::Form1> m_ui;
    DeviceLibrary &m_devices;
    SettingsStore &m_settings;
    // Both lists show the same entries, so they share one model; the names are its texts.
    QStandardItemModel m_deviceModel;
    QStringList m_deviceNames;
    Schedule m_schedule;
    std::array<ChannelView, 2> m_views;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_stopping = false;
};
