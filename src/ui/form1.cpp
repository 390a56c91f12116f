#include "form1.h"

#include "channelinfo.h"
#include "channelsettings.h"
#include "devicelibrary.h"
#include "deviceselection.h"
#include "durationlabel.h"
#include "minutefield.h"
#include "restoredchannel.h"
#include "settingsstore.h"
#include "typedlengthvalidator.h"
#include "ui_form1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFontMetrics>
#include <QMessageBox>
#include <QSignalBlocker>

#include <cstdio>

namespace {
const QColor kOffColour(255, 0, 0);
const QColor kOnColour(0, 255, 0);

// The classic dialog font where it exists. A wider substitute is made smaller until the fixed
// caption box of channel 2 holds its text, so that no caption is cut off.
QFont windowFont(const QString &caption, int boxWidth)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    for (double size = 8.0; size >= 7.0; size -= 0.5) {
        font.setPointSizeF(size);
        if (QFontMetrics(font).horizontalAdvance(caption) <= boxWidth)
            break;
    }
    return font;
}

// The minute fields take two typed characters.
constexpr int kTypedMinuteLength = 2;

QFont statusFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    font.setWeight(QFont::Bold);
    return font;
}
} // namespace

Form1::Form1(DeviceLibrary &devices, SettingsStore &settings, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::Form1>()), m_devices(devices),
      m_settings(settings), m_schedule(devices, clock)
{
    m_ui->setupUi(this);
    setFont(windowFont(m_ui->Label4->text(), m_ui->Label4->width()));
    m_ui->Label2->adjustSize();

    m_views[0] = {.index = 0,
                  .list = m_ui->Combo1,
                  .minutes = m_ui->Text1,
                  .duration = m_ui->Slider1,
                  .durationLabel = m_ui->Label1,
                  .status = m_ui->Label3,
                  .channel = &m_schedule.channel(0)};
    m_views[1] = {.index = 1,
                  .list = m_ui->Combo2,
                  .minutes = m_ui->Text2,
                  .duration = m_ui->Slider2,
                  .durationLabel = m_ui->Label5,
                  .status = m_ui->Label6,
                  .channel = &m_schedule.channel(1)};
    for (ChannelView &view : m_views)
        setUpChannel(view);
    m_ui->Combo1->setFocus();
    m_schedule.start();
}

Form1::~Form1() = default;

void Form1::setUpChannel(ChannelView &view)
{
    view.list->setModel(&m_deviceModel);
    view.list->lineEdit()->setPlaceholderText(QStringLiteral("Välj enhet"));
    // Device names are compared exactly, so completion must not change a letter's case.
    view.list->completer()->setCaseSensitivity(Qt::CaseSensitive);
    view.status->setFont(statusFont());
    view.duration->setRange(kChannelInfo.at(view.index).lowestDuration,
                            kChannelInfo.at(view.index).highestDuration);
    view.minutes->setValidator(new TypedLengthValidator(kTypedMinuteLength, view.minutes));

    // The channel is the context of these connections: it goes before the device model, whose
    // end makes the lists signal once more.
    Channel *const channel = view.channel;
    connect(view.list, &QComboBox::currentIndexChanged, channel,
            [this, &view](int entry) { selectEntry(view, entry); });
    // Picking the entry that is current again after typing over it: no index change to see.
    connect(view.list, &QComboBox::activated, channel,
            [this, &view](int entry) { selectEntry(view, entry); });
    connect(view.list, &QComboBox::editTextChanged, channel,
            [this, &view](const QString &text) { followEditText(view, text); });
    connect(view.minutes, &QLineEdit::textChanged, channel,
            [this, &view] { clampMinuteField(view); });
    connect(view.duration, &QSlider::valueChanged, channel, [this, &view] {
        updateDurationLabel(view);
        view.channel->setDuration(view.duration->value());
    });
    connect(channel, &Channel::statusChanged, this, [this, &view] { showStatus(view); });

    view.channel->setMinuteText(view.minutes->text());
    view.channel->setDuration(view.duration->value());
    showStatus(view);
}

void Form1::load()
{
    fillDeviceLists();
    restoreSettings();
    for (ChannelView &view : m_views)
        updateDurationLabel(view);
    m_loaded = true;
}

void Form1::fillDeviceLists()
{
    const QList<DeviceEntry> devices = m_devices.readDevices();
    QList<QStandardItem *> items;
    items.reserve(devices.size());
    m_deviceNames.reserve(devices.size());
    for (const DeviceEntry &device : devices) {
        auto *item = new QStandardItem(device.name); // owned by the model once appended
        item->setData(device.id, Qt::UserRole);
        items.append(item);
        m_deviceNames.append(device.name);
    }
    // Filling selects no entry: the lists keep showing "Välj enhet".
    const QSignalBlocker blockList1(m_ui->Combo1);
    const QSignalBlocker blockList2(m_ui->Combo2);
    m_deviceModel.invisibleRootItem()->appendRows(items);
    for (ChannelView &view : m_views) {
        view.list->setCurrentIndex(-1);
        view.list->clearEditText();
    }
}

void Form1::restoreSettings()
{
    std::array<RestoredChannel, 2> restored;
    for (const ChannelView &view : m_views) {
        restored.at(view.index) =
            restoreChannel(readChannel(m_settings, view.index), m_deviceNames,
                           view.duration->minimum(), view.duration->maximum());
    }
    for (ChannelView &view : m_views) {
        if (const qsizetype entry = restored.at(view.index).entry; entry >= 0)
            view.list->setCurrentIndex(int(entry));
    }
    for (ChannelView &view : m_views)
        view.minutes->setText(restored.at(view.index).minutes);
    for (ChannelView &view : m_views)
        view.duration->setValue(restored.at(view.index).seconds);
}

std::optional<SaveFailure> Form1::saveSettings()
{
    for (const ChannelView &view : m_views) {
        const std::optional<QString> selected =
            view.selectedEntry >= 0 ? std::optional(m_deviceNames.at(view.selectedEntry))
                                    : std::nullopt;
        writeChannel(m_settings, view.index, storedDevice(selected, view.deviceChanged),
                     view.minutes->text(), view.duration->value());
    }
    return m_settings.save();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // A window whose load failed holds no values of the user's: saving them would overwrite the
    // stored ones.
    if (!m_unloaded && m_loaded) {
        const std::optional<SaveFailure> failure = finishRun();
        if (failure) {
            std::fprintf(stderr, "brisolva: %s\n", qPrintable(failure->message));
            if (!m_stopping)
                QMessageBox::warning(this, windowTitle(), failure->message);
        }
        emit unloaded();
    }
    event->accept();
}

void Form1::closeForStop()
{
    m_stopping = true;
    close();
}

std::optional<QString> Form1::unloadQuietly()
{
    if (m_unloaded || !m_loaded)
        return std::nullopt;
    // Nothing may reach the widgets now: the display they would draw on may be gone.
    const QSignalBlocker blockFirst(m_schedule.channel(0));
    const QSignalBlocker blockSecond(m_schedule.channel(1));
    const std::optional<SaveFailure> failure = finishRun();
    return failure ? std::optional(failure->message) : std::nullopt;
}

// Saves, then switches off: a device left on by a closed program would stay on until someone
// noticed.
std::optional<SaveFailure> Form1::finishRun()
{
    m_unloaded = true;
    m_schedule.stop();
    std::optional<SaveFailure> failure = saveSettings();
    m_schedule.switchOffAll();
    return failure;
}

void Form1::clampMinuteField(ChannelView &view)
{
    if (minuteExceedsLast(view.minutes->text())) {
        // Changes the text again, and so runs this once more; that run finds 59.
        view.minutes->setText(QString::number(kLastMinute));
        view.minutes->setCursorPosition(2);
        view.minutes->deselect();
    }
    view.channel->setMinuteText(view.minutes->text());
}

void Form1::updateDurationLabel(ChannelView &view)
{
    view.durationLabel->setText(durationLabelText(view.duration->value()));
    // Grows to the right: the label keeps its left and top edges.
    view.durationLabel->adjustSize();
}

void Form1::selectEntry(ChannelView &view, qsizetype entry)
{
    view.selectedEntry = entry;
    // Restoring is not the user's change.
    if (m_loaded)
        view.deviceChanged = true;
    const QVariant id = entry >= 0 ? view.list->itemData(int(entry)) : QVariant();
    view.channel->setSelectedDevice(id.isValid() ? std::optional<qint32>(id.toInt()) : std::nullopt,
                                    entry >= 0 ? m_deviceNames.at(entry) : QString());
}

void Form1::followEditText(ChannelView &view, const QString &text)
{
    const qsizetype entry = entryForEditText(m_deviceNames, view.selectedEntry, text);
    if (entry != view.selectedEntry || entry < 0)
        selectEntry(view, entry);
}

void Form1::showStatus(ChannelView &view)
{
    const Channel &channel = *view.channel;
    view.status->setText(channel.statusText());
    QPalette palette = view.status->palette();
    palette.setColor(QPalette::Window,
                     channel.state() == ChannelState::Idle ? kOffColour : kOnColour);
    view.status->setPalette(palette);
}
