#include "form1.h"

#include "channelview.h"
#include "devicemodel.h"
#include "problemsmessage.h"
#include "programrun.h"
#include "ui_form1.h"
#include "windowfonts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QMessageBox>
#include <QSignalBlocker>

#include <cstdio>

Form1::Form1(ProgramRun &run, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::Form1>()), m_run(run)
{
    m_ui->setupUi(this);
    setFont(windowFont(m_ui->Label4->text(), m_ui->Label4->width()));
    m_ui->Label2->adjustSize();
    m_ui->Combo1->setModel(&m_deviceModel);
    m_ui->Combo2->setModel(&m_deviceModel);
    m_views[0] = std::make_unique<ChannelView>(
        0,
        ChannelView::Controls{m_ui->Combo1, m_ui->Text1, m_ui->Slider1, m_ui->Label1, m_ui->Label3},
        run, m_deviceNames);
    m_views[1] = std::make_unique<ChannelView>(
        1,
        ChannelView::Controls{m_ui->Combo2, m_ui->Text2, m_ui->Slider2, m_ui->Label5, m_ui->Label6},
        run, m_deviceNames);
    m_ui->Combo1->setFocus();
    connect(&m_run, &ProgramRun::problemsFound, this, &Form1::showProblems);
}

// The views go before the device model, whose end makes the lists signal once more.
Form1::~Form1()
{
    for (auto &view : m_views)
        view.reset();
}

void Form1::load()
{
    showDevices();
    m_loaded = true;
}

void Form1::reload()
{
    if (!m_loaded || !m_run.isRunning())
        return;
    m_run.reload();
    // The run's entries now count in the list it read again.
    showDevices();
}

void Form1::showDevices()
{
    m_deviceNames.clear();
    for (const DeviceEntry &device : m_run.devices())
        m_deviceNames << device.name;
    {
        // Filling selects no entry: the lists keep showing "Välj enhet".
        const QSignalBlocker blockList1(m_ui->Combo1);
        const QSignalBlocker blockList2(m_ui->Combo2);
        m_deviceModel.clear();
        fillDeviceModel(m_deviceModel, m_run.devices());
        for (QComboBox *list : {m_ui->Combo1, m_ui->Combo2}) {
            list->setCurrentIndex(-1);
            list->clearEditText();
        }
    }
    for (auto &view : m_views)
        view->showValues();
}

void Form1::showProblems(const QStringList &problems)
{
    if (problems.isEmpty())
        return;
    m_problems.add(problems);
    if (!m_problemBox) {
        m_problemBox = new ProblemsMessage(windowTitle(), this);
        m_problemBox->setAttribute(Qt::WA_DeleteOnClose);
        m_problemBox->setWindowModality(Qt::NonModal);
        connect(m_problemBox, &QDialog::finished, this, [this] { m_problems.clear(); });
    }
    m_problemBox->showLines(m_problems);
    m_problemBox->show();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // A window whose load never ran holds no values of the user's: saving them would overwrite
    // the stored ones. What is on goes off all the same.
    if (m_run.isRunning()) {
        const std::optional<SaveFailure> failure = m_run.finish(m_loaded);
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
    if (!m_run.isRunning())
        return std::nullopt;
    // Nothing may reach the widgets now: the display they would draw on may be gone.
    const QSignalBlocker blockRun(m_run);
    const std::optional<SaveFailure> failure = m_run.finish(m_loaded);
    return failure ? std::optional(failure->message) : std::nullopt;
}
