#pragma once

#include "problemlines.h"

#include <QPointer>
#include <QStandardItemModel>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class ChannelView;
class ProblemsMessage;
class ProgramRun;

namespace Ui {
class Form1;
}

// The program's one window: both channels of the run side by side, and its close, which ends
// the run.
class Form1 : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form1)

public:
    // The run has started: its ticks are handled once the event loop runs.
    explicit Form1(ProgramRun &run, QWidget *parent = nullptr);
    ~Form1() override;

    // Fills both device lists and shows the run's values before the window is first shown.
    void load();
    // Reads the settings file and the devices again, as the headless program does on SIGHUP,
    // and shows what is in force now: the file's values replace changes not yet saved.
    void reload();
    // Closes as the close button does, but a failed save is only printed: a shutdown that sent
    // the stop would otherwise wait on a message box until it kills the program.
    void closeForStop();
    // Switches off and saves as a close does, without showing anything: for an end that no
    // close event announces (the display went away). Returns the save failure's message, if any.
    std::optional<QString> unloadQuietly();
    // Shows what the device library found wrong, in one message that later problems are added
    // to (the latest of them; see ProblemLines); it waits for nothing, and the channels run on
    // with what is usable.
    void showProblems(const QStringList &problems);

signals:
    // After the devices are switched off and the six values saved, just before the window
    // closes.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showDevices();

    std::unique_ptr<Ui::Form1> m_ui;
    ProgramRun &m_run;
    // Both lists show the same entries, so they share one model; the names are its texts.
    QStandardItemModel m_deviceModel;
    QStringList m_deviceNames;
    std::array<std::unique_ptr<ChannelView>, 2> m_views;
    ProblemLines m_problems;
    QPointer<ProblemsMessage> m_problemBox;
    bool m_loaded = false;
    bool m_stopping = false;
};
