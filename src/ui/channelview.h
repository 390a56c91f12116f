#pragma once

#include <QObject>
#include <QStringList>

class ProgramRun;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

// One channel's controls, bound to the run: the user's changes go to the run, and the run's
// values and status are shown.
class ChannelView : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChannelView)

public:
    struct Controls
    {
        QComboBox *list = nullptr;
        QLineEdit *minutes = nullptr;
        QSlider *duration = nullptr;
        QLabel *durationLabel = nullptr;
        QLabel *status = nullptr;
    };

    // deviceNames: the texts of the list's entries, in their order.
    ChannelView(int index, const Controls &controls, ProgramRun &run,
                const QStringList &deviceNames, QObject *parent = nullptr);

    // Shows the run's values in the controls, as the user would have set them.
    void showValues();
    void showStatus();
    void updateDurationLabel();

private:
    void clampMinuteField();
    void selectEntry(qsizetype entry);
    void followEditText(const QString &text);

    const int m_index;
    const Controls m_controls;
    ProgramRun &m_run;
    const QStringList &m_deviceNames;
};
