#pragma once

#include <QDialog>

class ProblemLines;
class QLabel;
class QPlainTextEdit;

// The window's message of what the device library found wrong: the latest lines in a view of a
// fixed size that scrolls, and how many earlier ones are no longer shown, so that however many
// lines come, the message and its OK button stay on the screen.
class ProblemsMessage : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProblemsMessage)

public:
    ProblemsMessage(const QString &title, QWidget *parent);

    // Shows these lines in place of those shown before. A view scrolled to its end stays at the
    // end, where the newest line is; one the user scrolled back stays where it is.
    void showLines(const ProblemLines &lines);
    QString shownText() const;
    QString droppedText() const;

private:
    QPlainTextEdit *m_view;
    QLabel *m_dropped;
};
