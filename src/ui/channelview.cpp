#include "channelview.h"

#include "channelinfo.h"
#include "channeltexts.h"
#include "deviceselection.h"
#include "minutefield.h"
#include "programrun.h"
#include "typedlengthvalidator.h"
#include "uitexts.h"
#include "windowfonts.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace {
const QColor kOffColour(255, 0, 0);
const QColor kOnColour(0, 255, 0);

} // namespace

ChannelView::ChannelView(int index, const Controls &controls, ProgramRun &run,
                         const QStringList &deviceNames, QObject *parent)
    : QObject(parent), m_index(index), m_controls(controls), m_run(run), m_deviceNames(deviceNames)
{
    const ChannelInfo &info = kChannelInfo.at(index);
    m_controls.list->lineEdit()->setPlaceholderText(UiTexts::chooseDevice());
    // Device names are compared exactly, so completion must not change a letter's case.
    m_controls.list->completer()->setCaseSensitivity(Qt::CaseSensitive);
    m_controls.status->setFont(statusFont());
    m_controls.duration->setRange(info.lowestDuration, info.highestDuration);
    m_controls.minutes->setValidator(
        new TypedLengthValidator(kTypedMinuteLength, m_controls.minutes));

    connect(m_controls.list, &QComboBox::currentIndexChanged, this,
            [this](int entry) { selectEntry(entry); });
    // Picking the entry that is current again after typing over it: no index change to see.
    connect(m_controls.list, &QComboBox::activated, this,
            [this](int entry) { selectEntry(entry); });
    connect(m_controls.list, &QComboBox::editTextChanged, this, &ChannelView::followEditText);
    connect(m_controls.minutes, &QLineEdit::textChanged, this, &ChannelView::clampMinuteField);
    connect(m_controls.duration, &QSlider::valueChanged, this, [this](int seconds) {
        updateDurationLabel();
        m_run.setDuration(m_index, seconds);
    });
    connect(&m_run, &ProgramRun::channelChanged, this, [this](int changed) {
        if (changed == m_index)
            showStatus();
    });
    connect(&m_run, &ProgramRun::valuesChanged, this, [this](int changed) {
        if (changed == m_index)
            showValues();
    });
    showStatus();
}

void ChannelView::showValues()
{
    const ChannelValues &values = m_run.values(m_index);
    {
        const QSignalBlocker blockList(m_controls.list);
        if (values.entry >= 0) {
            m_controls.list->setCurrentIndex(int(values.entry));
        } else if (m_controls.list->currentIndex() >= 0) {
            m_controls.list->setCurrentIndex(-1);
            m_controls.list->clearEditText();
        }
    }
    {
        const QSignalBlocker blockMinutes(m_controls.minutes);
        if (m_controls.minutes->text() != values.minutes)
            m_controls.minutes->setText(values.minutes);
    }
    {
        const QSignalBlocker blockDuration(m_controls.duration);
        m_controls.duration->setValue(values.seconds);
    }
    updateDurationLabel();
}

void ChannelView::showStatus()
{
    const ChannelStatus &status = m_run.status(m_index);
    m_controls.status->setText(status.statusText());
    QPalette palette = m_controls.status->palette();
    palette.setColor(QPalette::Window, status.state == ChannelState::Idle ? kOffColour : kOnColour);
    m_controls.status->setPalette(palette);
}

void ChannelView::updateDurationLabel()
{
    m_controls.durationLabel->setText(ChannelTexts::durationLabel(m_controls.duration->value()));
    // Grows to the right: the label keeps its left and top edges.
    m_controls.durationLabel->adjustSize();
}

void ChannelView::clampMinuteField()
{
    QLineEdit *const field = m_controls.minutes;
    if (minuteExceedsLast(field->text())) {
        // Changes the text again, and so runs this once more; that run finds 59.
        field->setText(QString::number(kLastMinute));
        field->setCursorPosition(2);
        field->deselect();
    }
    m_run.setMinuteText(m_index, field->text());
}

void ChannelView::selectEntry(qsizetype entry)
{
    m_run.selectDevice(m_index, entry);
}

void ChannelView::followEditText(const QString &text)
{
    const qsizetype selected = m_run.values(m_index).entry;
    const qsizetype entry = entryForEditText(m_deviceNames, selected, text);
    if (entry != selected || entry < 0)
        selectEntry(entry);
}
