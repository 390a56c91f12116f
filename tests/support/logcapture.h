#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

// The program's own log lines while one of these lives, as "info: TEXT" or "warning: TEXT".
// Qt's and the test library's messages pass on as before.
class LogCapture
{
    Q_DISABLE_COPY_MOVE(LogCapture)

public:
    LogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    QStringList lines() const { return m_lines; }
    void clear() { m_lines.clear(); }
    // The lines that contain the text.
    QStringList matching(const QString &text) const { return m_lines.filter(text); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current && context.category && std::strncmp(context.category, "brisolva", 8) == 0) {
            s_current->m_lines << (type == QtInfoMsg ? QStringLiteral("info: ")
                                                     : QStringLiteral("warning: ")) +
                                      message;
            return;
        }
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
    static inline LogCapture *s_current = nullptr;
};
