#pragma once

#include "logline.h"
#include "mqtttexts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Collects the lines an MQTT link in the test's process tells, from whichever thread tells them.
// The sink shares its lines with this object, so a link's thread left behind may still use it.
class LinkLog
{
public:
    std::function<void(builtin::LineKind, const std::string &)> sink() const
    {
        return [state = m_state](builtin::LineKind, const std::string &line) {
            std::lock_guard lock(state->mutex);
            state->lines.push_back(line);
        };
    }

    QStringList lines() const
    {
        std::lock_guard lock(m_state->mutex);
        QStringList lines;
        for (const std::string &line : m_state->lines)
            lines << QString::fromStdString(line);
        return lines;
    }

    QString text() const { return lines().join('\n'); }

    bool contains(const QString &text) const { return this->text().contains(text); }

private:
    struct State
    {
        std::mutex mutex;
        // Not a QStringList: Qt's shared copies, made and dropped on two threads, would look
        // like a race to ThreadSanitizer, which cannot see inside Qt.
        std::vector<std::string> lines;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The link's line once connected to address; with no address, the start of any such line.
inline QString connectedLine(const std::string &address = {})
{
    return QString::fromStdString(mqtt::texts::labelled("MQTT", mqtt::texts::connected(address)));
}

// The start of the link's line for a connection to address that broke, up to the address: the
// reason follows.
inline QString lostLine(const std::string &address)
{
    const std::string line =
        mqtt::texts::labelled("MQTT", mqtt::texts::connectionLost(address, {}));
    return QString::fromStdString(line.substr(0, line.find(address) + address.size()));
}
