#include "problemsmessage.h"

#include "problemlines.h"
#include "uitexts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>

namespace {
// The view's size in characters of its font: wide enough for a line of the devices file with its
// name and number, and low enough to leave the button on the smallest screens.
constexpr int kViewColumns = 72;
constexpr int kViewRows = 12;
} // namespace

ProblemsMessage::ProblemsMessage(const QString &title, QWidget *parent)
    : QDialog(parent), m_view(new QPlainTextEdit(this)), m_dropped(new QLabel(this))
{
    setWindowTitle(title);
    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()
                        ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this)
                        .pixmap(iconSize, iconSize));
    auto *text = new QLabel(UiTexts::devicesHaveProblems(), this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);

    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A name without blanks, however long, is wrapped too, rather than widening the view.
    m_view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_view->setMaximumBlockCount(int(ProblemLines::kKept));
    const QFontMetrics metrics(m_view->font());
    const int frame = 2 * m_view->frameWidth() + 2 * int(m_view->document()->documentMargin());
    m_view->setFixedSize(metrics.averageCharWidth() * kViewColumns + frame +
                             m_view->verticalScrollBar()->sizeHint().width(),
                         metrics.lineSpacing() * kViewRows + frame);
    m_dropped->setTextFormat(Qt::PlainText);
    m_dropped->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(text, 0, 1);
    layout->addWidget(m_view, 1, 1);
    layout->addWidget(m_dropped, 2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);
    // The size follows the view's, whatever the lines.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ProblemsMessage::showLines(const ProblemLines &lines)
{
    QScrollBar *const bar = m_view->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    const int value = bar->value();
    m_view->setPlainText(lines.lines().join(QLatin1Char('\n')));
    bar->setValue(atEnd ? bar->maximum() : value);
    const QString dropped = lines.droppedText();
    m_dropped->setText(dropped);
    m_dropped->setVisible(!dropped.isEmpty());
}

QString ProblemsMessage::shownText() const
{
    return m_view->toPlainText();
}

QString ProblemsMessage::droppedText() const
{
    return m_dropped->isVisible() ? m_dropped->text() : QString();
}
