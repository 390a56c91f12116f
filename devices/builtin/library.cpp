/*
 * The built-in device library: the devices of the devices file, switched over MQTT or
 * simulated, or the simulated demo devices when there is no devices file.
 */
#include "TellUsbD101.h"

#include "configpaths.h"
#include "devicesfile.h"
#include "mqttplugin.h"
#include "simulated.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace {

using namespace builtin;

struct Device
{
    std::int32_t id;
    std::string name;
    std::optional<std::size_t> command; // index into the MQTT link's commands; none: simulated
};

class Library
{
public:
    // The devices file is read once, at the first call; its errors are told then.
    Library()
    {
        const std::string path = devicesFilePath();
        std::optional<DevicesFile> file = path.empty() ? std::nullopt : readDevicesFile(path);
        if (!file) {
            for (DemoDevice &demo : demoDevices())
                m_devices.push_back({demo.id, std::move(demo.name), std::nullopt});
            indexById();
            return;
        }
        for (const std::string &error : file->errors)
            std::fprintf(stderr, "%s\n", error.c_str());
        std::vector<MqttCommand> commands;
        for (ConfiguredDevice &device : file->devices) {
            std::optional<std::size_t> command;
            if (device.mqtt) {
                device.mqtt->name = device.name;
                command = commands.size();
                commands.push_back(std::move(*device.mqtt));
            }
            m_devices.push_back({device.id, std::move(device.name), command});
        }
        if (!commands.empty())
            connect(std::move(file->broker), std::move(commands));
        indexById();
    }

    std::int32_t count() const { return std::int32_t(m_devices.size()); }

    std::int32_t idAt(std::int32_t index) const
    {
        return index >= 0 && index < count() ? m_devices[std::size_t(index)].id : 0;
    }

    const Device *find(std::int32_t id) const
    {
        const auto found = m_byId.find(id);
        return found == m_byId.end() ? nullptr : &m_devices[found->second];
    }

    std::int32_t turn(std::int32_t id, bool on)
    {
        const Device *device = find(id);
        if (device && device->command)
            m_mqtt->request(*device->command, on);
        else
            printSwitching(id, device ? &device->name : nullptr, on);
        return device != nullptr;
    }

private:
    // Without its plugin no MQTT device can be switched, so none is listed.
    void connect(BrokerSettings broker, std::vector<MqttCommand> commands)
    {
        try {
            m_mqtt = loadMqttDevices(std::move(broker), std::move(commands));
        } catch (const std::runtime_error &error) {
            std::fprintf(stderr, "MQTT: %s; inga MQTT-enheter listas\n", error.what());
            std::erase_if(m_devices, [](const Device &device) { return device.command; });
        }
    }

    // The program asks for each device's name by id: a search per name made listing
    // thousands of devices quadratic.
    void indexById()
    {
        for (std::size_t i = 0; i < m_devices.size(); ++i)
            m_byId.try_emplace(m_devices[i].id, i);
    }

    std::vector<Device> m_devices;
    std::unordered_map<std::int32_t, std::size_t> m_byId;
    std::unique_ptr<MqttDevices> m_mqtt;
};

Library &library()
{
    static Library instance;
    return instance;
}

// No exception may cross into the C caller.
template <typename Call, typename Result> Result guarded(Call call, Result failed) noexcept
{
    try {
        return call();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "TellUsbD101: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "TellUsbD101: okänt fel\n");
    }
    return failed;
}

} // namespace

int32_t devGetNumberOfDevices(void)
{
    return guarded([] { return library().count(); }, 0);
}

int32_t devGetDeviceId(int32_t index)
{
    return guarded([index] { return library().idAt(index); }, 0);
}

char *devGetName(int32_t id)
{
    return guarded(
        [id]() -> char * {
            const Device *device = library().find(id);
            return device ? strdup(device->name.c_str()) : nullptr;
        },
        static_cast<char *>(nullptr));
}

int32_t devTurnOn(int32_t id)
{
    return guarded([id] { return library().turn(id, true); }, 0);
}

int32_t devTurnOff(int32_t id)
{
    return guarded([id] { return library().turn(id, false); }, 0);
}
