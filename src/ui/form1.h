#pragma once

#include "channel.h"
#include "secondticker.h"

#include <QStandardItemModel>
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
    Form1(const DeviceLibrary &devices, SettingsStore &settings, const Clock &clock,
          QWidget *parent = nullptr);
    ~Form1() override;

    // Prepares both channels before the window is first shown. Throws DeviceError.
    void load();

    const Channel &channel(int index) const { return *m_views.at(index).channel; }
    // The tick timer of a channel; tests drive the ticks through it.
    SecondTicker &timer(int index) { return *m_views.at(index).timer; }

signals:
    // After the six values are saved and the devices switched off, just before the window closes.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // One channel's controls, its schedule and the device list entry it switches.
    struct ChannelView
    {
        int index = 0;
        QComboBox *list = nullptr;
        QLineEdit *minutes = nullptr;
        QSlider *duration = nullptr;
        QLabel *durationLabel = nullptr;
        QLabel *status = nullptr;
        Channel *channel = nullptr;
        SecondTicker *timer = nullptr;
        int selectedEntry = -1;
    };

    void setUpChannel(ChannelView &view);
    void fillDeviceLists();
    void restoreSettings();
    std::optional<QString> saveSettings();
    void unload();

    void clampMinuteField(ChannelView &view);
    void updateDurationLabel(ChannelView &view);
    void selectEntry(ChannelView &view, int entry);
    void followEditText(ChannelView &view, const QString &text);
    void showStatus(ChannelView &view);

    std::unique_ptr<Ui::Form1> m_ui;
    const DeviceLibrary &m_devices;
    SettingsStore &m_settings;
    // Both lists show the same entries, so they share one model.
    QStandardItemModel m_deviceModel;
    Channel m_channel1;
    Channel m_channel2;
    SecondTicker m_timer1;
    SecondTicker m_timer2;
    std::array<ChannelView, 2> m_views;
    bool m_loaded = false;
    bool m_unloaded = false;
};
