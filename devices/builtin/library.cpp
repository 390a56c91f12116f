/*
 * The built-in device library: the devices of the devices file, switched over MQTT or
 * simulated, or the simulated demo devices when there is no devices file or it has nothing but
 * [broker] and [homeassistant] (to try Home Assistant with). Each reading tells which file it
 * read, or where it looked.
 *
 * The file is read when a listing begins: at the first call, and again at each later
 * devGetNumberOfDevices (the program's reload). When it reads otherwise than before, the new
 * table is listed. An id listed before is still switched, as it was defined then, when it is no
 * longer listed, and an off for an id also reaches each earlier definition of it that was last
 * switched on, so that a device a channel had on is never left on by an edit. MQTT devices go on
 * the one connection made with the [broker] first read: a changed [broker] applies after a
 * restart.
 */
#include "TellUsbD101.h"

#include "configpaths.h"
#include "devicename.h"
#include "devicesfile.h"
#include "logwriter.h"
#include "mqttplugin.h"
#include "printabletext.h"
#include "residence.h"
#include "simulated.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using namespace builtin;

struct Device
{
    std::int32_t id;
    std::string name;
    std::optional<std::size_t> slot; // the MQTT link's device; none: simulated
    std::int32_t failsafeOff = 0;    // seconds; 0: the device has no timer of its own
};

// What the devices file said at one reading; none: there is no file.
using Reading = std::optional<DevicesFile>;

Reading readFile()
{
    const std::string path = devicesfile::devicesFilePath();
    return path.empty() ? std::nullopt : readDevicesFile(path);
}

std::string addressOf(const BrokerSettings &broker)
{
    const bool ipv6 = broker.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + broker.host + "]" : broker.host) + ":" + std::to_string(broker.port);
}

class Library;
Library *g_made = nullptr; // once made, for what must not make it

class Library
{
public:
    // Its problems are told as it is made.
    Library() : m_reading(readFile()) { apply(m_reading); }
    ~Library() { g_made = nullptr; }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    // A listing begins: after the first, the devices file is looked at again.
    std::int32_t list()
    {
        if (m_listed) {
            Reading reading = readFile();
            if (reading != m_reading) {
                m_reading = std::move(reading);
                apply(m_reading);
            }
        }
        m_listed = true;
        return std::int32_t(m_devices.size());
    }

    std::int32_t idAt(std::int32_t index) const
    {
        return index >= 0 && index < std::int32_t(m_devices.size())
                   ? m_devices[std::size_t(index)].id
                   : 0;
    }

    // Listed now, or listed before and still switched.
    const Device *find(std::int32_t id) const
    {
        if (const auto found = m_byId.find(id); found != m_byId.end())
            return &m_devices[found->second];
        const auto gone = m_gone.find(id);
        return gone == m_gone.end() ? nullptr : &gone->second;
    }

    std::int32_t turn(std::int32_t id, bool on)
    {
        const Device *device = find(id);
        if (!device) {
            printSwitching(id, nullptr, on);
            return 0;
        }
        if (device->slot)
            request(*device->slot, on);
        else
            printSwitching(id, &device->name, on);
        if (!on) {
            if (const auto earlier = m_slotsOfId.find(id); earlier != m_slotsOfId.end()) {
                for (const std::size_t slot : earlier->second) {
                    if (slot != device->slot && m_slotOn[slot])
                        request(slot, false);
                }
            }
        }
        return 1;
    }

    bool mayBeOn() const { return m_mqtt && m_mqtt->mayBeOn(); }

    std::vector<std::string> takeProblems()
    {
        std::vector<std::string> problems = std::exchange(m_problems, {});
        if (m_mqtt) {
            for (std::string &problem : m_mqtt->takeProblems())
                problems.push_back(std::move(problem));
        }
        return problems;
    }

private:
    // A listing runs on the program's switching thread: the line is queued, never waited for.
    void tell(const std::string &line)
    {
        common::standardErrorLog().write(common::Priority::Warning, line);
        m_problems.push_back(line);
    }

    void request(std::size_t slot, bool on)
    {
        m_mqtt->request(slot, on);
        m_slotOn[slot] = on;
    }

    void apply(const Reading &reading)
    {
        std::vector<Device> devices;
        std::vector<MqttCommand> added;
        std::map<MqttCommand, std::size_t> addedSlots;
        if (reading) {
            for (const std::string &error : reading->errors)
                tell(error);
        }
        const bool demo = !reading || reading->offersDemoDevices;
        if (demo) {
            for (DemoDevice &device : demoDevices())
                devices.push_back({device.id, std::move(device.name), std::nullopt});
        } else {
            for (const ConfiguredDevice &configured : reading->devices) {
                if (!configured.mqtt) {
                    devices.push_back({configured.id, configured.name, std::nullopt});
                    continue;
                }
                const std::int32_t failsafeOff = configured.mqtt->failsafeSeconds.value_or(0);
                MqttCommand command = *configured.mqtt;
                command.name = configured.name;
                std::size_t slot = 0;
                if (const auto known = m_slots.find(command); known != m_slots.end()) {
                    slot = known->second;
                } else if (const auto again = addedSlots.find(command); again != addedSlots.end()) {
                    slot = again->second;
                } else {
                    slot = m_slotOn.size() + added.size();
                    addedSlots.emplace(command, slot);
                    added.push_back(std::move(command));
                }
                devices.push_back({configured.id, configured.name, slot, failsafeOff});
            }
        }
        if (!added.empty() && !connect(reading->broker, std::move(added))) {
            // Without its plugin no new MQTT device can be switched, so none is listed.
            std::erase_if(devices, [this](const Device &device) {
                return device.slot && *device.slot >= m_slotOn.size();
            });
            addedSlots.clear();
        }
        for (auto &[command, slot] : addedSlots)
            m_slots.emplace(command, slot);
        m_slotOn.resize(m_slots.size(), false);
        tellReading(reading, demo, devices.size());
        replaceTable(std::move(devices));
    }

    // Which file the devices come from, or where it was looked for: a file in the wrong folder
    // or of the wrong name otherwise shows only as the demo devices in the lists.
    static void tellReading(const Reading &reading, bool demo, std::size_t listed)
    {
        const std::string path = devicesfile::printableText(devicesfile::devicesFilePath());
        std::string line = "Enheter: ";
        if (!reading && path.empty())
            line += "ingen enhetsfil, eftersom varken XDG_CONFIG_HOME eller HOME anger en mapp";
        else if (!reading)
            line += "ingen enhetsfil på " + path;
        else if (demo)
            line += "läste " + path + ", som inte har något [device NAMN]";
        else if (listed == 0)
            line += "läste " + path + "; inga enheter listas";
        else
            line += "läste " + path + "; " + std::to_string(listed) +
                    (listed == 1 ? " enhet listas" : " enheter listas");
        if (demo)
            line += "; demoenheterna listas";
        common::standardErrorLog().write(
            demo || listed > 0 ? common::Priority::Info : common::Priority::Warning, line);
    }

    // The new devices on the connection there is, or on a new one; false when the plugin
    // cannot be loaded.
    bool connect(const BrokerSettings &broker, std::vector<MqttCommand> commands)
    {
        if (m_mqtt) {
            if (broker != m_broker && broker != m_toldBroker) {
                tell("MQTT: ändringar i [broker] gäller först när Brisolva startas om; "
                     "MQTT-enheterna nås tills vidare som förut, via " +
                     addressOf(m_broker));
            }
            m_toldBroker = broker;
            if (m_mqtt->add(std::move(commands)) != m_slotOn.size())
                throw std::logic_error("MQTT-enheterna numrerades inte i ordning");
            return true;
        }
        try {
            m_mqtt = loadMqttDevices(broker, std::move(commands));
        } catch (const std::runtime_error &error) {
            tell(std::string("MQTT: ") + error.what() + "; inga MQTT-enheter listas");
            return false;
        }
        m_broker = broker;
        m_toldBroker = broker;
        return true;
    }

    void replaceTable(std::vector<Device> devices)
    {
        std::unordered_map<std::int32_t, std::size_t> byId;
        // The program asks for each device's name by id: a search per name made listing
        // thousands of devices quadratic.
        for (std::size_t i = 0; i < devices.size(); ++i)
            byId.try_emplace(devices[i].id, i);
        for (const Device &old : m_devices) {
            if (!byId.contains(old.id))
                m_gone.insert_or_assign(old.id, old);
        }
        std::vector<bool> listed(m_slotOn.size(), false);
        for (const Device &device : devices) {
            m_gone.erase(device.id);
            if (device.slot) {
                listed[*device.slot] = true;
                std::vector<std::size_t> &slots = m_slotsOfId[device.id];
                if (std::find(slots.begin(), slots.end(), *device.slot) == slots.end())
                    slots.push_back(*device.slot);
            }
        }
        if (m_mqtt) {
            for (std::size_t slot = 0; slot < listed.size(); ++slot)
                m_mqtt->setListed(slot, listed[slot]);
        }
        m_devices = std::move(devices);
        m_byId = std::move(byId);
    }

    Reading m_reading;
    bool m_listed = false;
    std::vector<Device> m_devices;
    std::unordered_map<std::int32_t, std::size_t> m_byId;
    // Ids listed before and not now, as they were last defined.
    std::unordered_map<std::int32_t, Device> m_gone;

    std::unique_ptr<MqttDevices> m_mqtt;
    BrokerSettings m_broker;                    // the one the connection was made with
    BrokerSettings m_toldBroker;                // the last one read, so that a change is told once
    std::map<MqttCommand, std::size_t> m_slots; // every device given to the link
    std::vector<bool> m_slotOn;                 // whether each was last switched on
    std::unordered_map<std::int32_t, std::vector<std::size_t>> m_slotsOfId;

    std::vector<std::string> m_problems; // told and not yet taken
};

Library &library()
{
    static const bool pinned = (stayLoaded(), true);
    (void)pinned;
    static Library instance;
    g_made = &instance;
    return instance;
}

void tellFailure(const char *what) noexcept
{
    try {
        common::standardErrorLog().write(common::Priority::Warning,
                                         std::string("TellUsbD101: ") + what);
    } catch (...) {
        // Not even the line could be made: the call still returns.
    }
}

// No exception may cross into the C caller, and what is told of one never waits for the log's
// reader: it may come from inside a switching call.
template <typename Call, typename Result> Result guarded(Call call, Result failed) noexcept
{
    try {
        return call();
    } catch (const std::exception &error) {
        tellFailure(error.what());
    } catch (...) {
        tellFailure("okänt fel");
    }
    return failed;
}

} // namespace

int32_t TELLUSB_CALL devGetNumberOfDevices(void)
{
    return guarded([] { return library().list(); }, 0);
}

int32_t TELLUSB_CALL devGetDeviceId(int32_t index)
{
    return guarded([index] { return library().idAt(index); }, 0);
}

NameText TELLUSB_CALL devGetName(int32_t id)
{
    return guarded(
        [id]() -> NameText {
            const Device *device = library().find(id);
            return device ? handOverName(device->name) : nullptr;
        },
        static_cast<NameText>(nullptr));
}

int32_t TELLUSB_CALL devTurnOn(int32_t id)
{
    return guarded([id] { return library().turn(id, true); }, 0);
}

int32_t TELLUSB_CALL devTurnOff(int32_t id)
{
    return guarded([id] { return library().turn(id, false); }, 0);
}

char *TELLUSB_CALL devTakeProblems(void)
{
    return guarded(
        []() -> char * {
            // Not made yet: nothing has been read, so nothing found, and nothing is read here.
            if (!g_made)
                return nullptr;
            std::string text;
            for (const std::string &problem : g_made->takeProblems())
                text += (text.empty() ? "" : "\n") + problem;
            return text.empty() ? nullptr : strdup(text.c_str());
        },
        static_cast<char *>(nullptr));
}

int32_t TELLUSB_CALL devMayBeOn(void)
{
    // Not made yet: nothing has been switched.
    return guarded([] { return int32_t(g_made && g_made->mayBeOn()); }, 0);
}

int32_t TELLUSB_CALL devGetFailsafeOff(int32_t id)
{
    return guarded(
        [id] {
            const Device *device = library().find(id);
            return device ? device->failsafeOff : 0;
        },
        0);
}
