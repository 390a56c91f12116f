#include "form1.h"

#include "channelsettings.h"
#include "devicelibrary.h"
#include "durationlabel.h"
#include "minutefield.h"
#include "settingsstore.h"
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

// Device names are compared exactly: case and blanks count, and the first of equal names wins.
int firstEntryNamed(const QComboBox &list, const QString &name)
{
    return list.findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

QFont statusFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    font.setWeight(QFont::Bold);
    return font;
}
} // namespace

Form1::Form1(const DeviceLibrary &devices, SettingsStore &settings, const Clock &clock,
             QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::Form1>()), m_devices(devices),
      m_settings(settings), m_channel1(devices, clock), m_channel2(devices, clock), m_timer1(clock),
      m_timer2(clock)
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
                  .channel = &m_channel1,
                  .timer = &m_timer1};
    m_views[1] = {.index = 1,
                  .list = m_ui->Combo2,
                  .minutes = m_ui->Text2,
                  .duration = m_ui->Slider2,
                  .durationLabel = m_ui->Label5,
                  .status = m_ui->Label6,
                  .channel = &m_channel2,
                  .timer = &m_timer2};
    for (ChannelView &view : m_views)
        setUpChannel(view);
    m_ui->Combo1->setFocus();
}

Form1::~Form1() = default;

void Form1::setUpChannel(ChannelView &view)
{
    view.list->setModel(&m_deviceModel);
    view.list->lineEdit()->setPlaceholderText(QStringLiteral("Välj enhet"));
    // Device names are compared exactly, so completion must not change a letter's case.
    view.list->completer()->setCaseSensitivity(Qt::CaseSensitive);
    view.status->setFont(statusFont());

    // The channel is the context of these connections: it goes before the device model, whose
    // end makes the lists signal once more.
    Channel *const channel = view.channel;
    connect(view.list, &QComboBox::currentIndexChanged, channel,
            [this, &view](int entry) { selectEntry(view, entry); });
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
    connect(view.timer, &SecondTicker::tick, view.channel, &Channel::runTickStep);

    view.channel->setMinuteText(view.minutes->text());
    view.channel->setDuration(view.duration->value());
    showStatus(view);
    view.timer->start();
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
    for (const DeviceEntry &device : devices) {
        auto *item = new QStandardItem(device.name); // owned by the model once appended
        item->setData(device.id, Qt::UserRole);
        items.append(item);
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
    const std::array stored{readChannel(m_settings, 0), readChannel(m_settings, 1)};
    for (ChannelView &view : m_views) {
        const int entry = firstEntryNamed(*view.list, stored.at(view.index).device);
        if (entry >= 0)
            view.list->setCurrentIndex(entry);
    }
    for (ChannelView &view : m_views)
        view.minutes->setText(stored.at(view.index).minutes);
    for (ChannelView &view : m_views) {
        view.duration->setValue(restoredSeconds(
            stored.at(view.index).seconds, view.duration->minimum(), view.duration->maximum()));
    }
}

std::optional<QString> Form1::saveSettings()
{
    for (const ChannelView &view : m_views) {
        const std::optional<QString> device =
            view.selectedEntry >= 0 ? std::optional(view.list->itemText(view.selectedEntry))
                                    : std::nullopt;
        writeChannel(m_settings, view.index, device, view.minutes->text(), view.duration->value());
    }
    return m_settings.save();
}

void Form1::closeEvent(QCloseEvent *event)
{
    unload();
    event->accept();
}

void Form1::unload()
{
    // A window whose load failed holds no values of the user's: saving them would overwrite the
    // stored ones.
    if (m_unloaded || !m_loaded)
        return;
    m_unloaded = true;
    for (ChannelView &view : m_views)
        view.timer->stop();
    const std::optional<QString> saveError = saveSettings();
    // A device left on by a closed program would stay on until someone noticed.
    for (ChannelView &view : m_views)
        view.channel->switchOff();
    if (saveError) {
        std::fprintf(stderr, "brisolva: %s\n", qPrintable(*saveError));
        QMessageBox::warning(this, windowTitle(), *saveError);
    }
    emit unloaded();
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

void Form1::selectEntry(ChannelView &view, int entry)
{
    view.selectedEntry = entry;
    const QVariant id = entry >= 0 ? view.list->itemData(entry) : QVariant();
    view.channel->setSelectedDevice(id.isValid() ? std::optional<qint32>(id.toInt())
                                                 : std::nullopt);
}

void Form1::followEditText(ChannelView &view, const QString &text)
{
    // The selected entry is the one whose text the edit field shows: a typed name selects the
    // first entry of that name, any other text none.
    if (view.selectedEntry >= 0 && view.list->itemText(view.selectedEntry) == text)
        return;
    selectEntry(view, firstEntryNamed(*view.list, text));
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
