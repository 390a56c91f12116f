#include "mqttplugin.h"

#include "builtintexts.h"
#include "configpaths.h"
#include "trustedcode.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <stdexcept>

namespace builtin {

// Never a bare name or a relative path, which the loader would look for in its search path or
// the working directory.
std::string mqttPluginPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&mqttPluginPath), &info) == 0 || !info.dli_fname ||
        info.dli_fname[0] != '/')
        return {};
    return devicesfile::folderOf(info.dli_fname) + "/" + kMqttPluginFile;
}

std::unique_ptr<MqttDevices> loadMqttDevices(BrokerSettings broker,
                                             std::vector<MqttCommand> commands)
{
    const std::string path = mqttPluginPath();
    if (path.empty()) {
        throw std::runtime_error(texts::pluginPathUnknown(kMqttPluginFile));
    }
    // Code that another user could have put there is not run, as the program refuses such a
    // device library. A plugin that is not there at all is told by the loader below.
    struct stat entry = {};
    if (lstat(path.c_str(), &entry) == 0) {
        if (const std::string reason = common::untrustedCodeReason(path); !reason.empty())
            throw std::runtime_error(texts::pluginRefused(path, reason));
    }
    // Never closed: at exit the network thread may still run in it.
    void *plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!plugin) {
        std::string reason = dlerror();
        // dlerror names the file first; the message does so already.
        if (reason.starts_with(path + ": "))
            reason.erase(0, path.size() + 2);
        throw std::runtime_error(texts::pluginCannotLoad(path, reason));
    }
    const auto factory = reinterpret_cast<MqttFactory>(dlsym(plugin, kMqttFactory));
    if (!factory) {
        throw std::runtime_error(texts::pluginLacksEntry(path, kMqttFactory));
    }
    return std::unique_ptr<MqttDevices>(factory(std::move(broker), std::move(commands)));
}

} // namespace builtin
