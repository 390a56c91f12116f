#include "mqttplugin.h"

#include "builtintexts.h"
#include "trustedcode.h"

#include <windows.h>

#include <stdexcept>

namespace builtin {
namespace {

std::string utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

std::wstring wide(const std::string &text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring chars(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), chars.data(), size);
    return chars;
}

std::string systemMessage(DWORD error)
{
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring message = text ? text : L"";
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    return message.empty() ? "fel " + std::to_string(error) : utf8(message);
}

} // namespace

// The folder of the module this code is in, never a bare name that the loader would search for.
std::string mqttPluginPath()
{
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&mqttPluginPath), &self))
        return {};
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(self, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return {};
    return utf8(path.substr(0, slash + 1)) + kMqttPluginFile;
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
    const std::wstring widePath = wide(path);
    if (GetFileAttributesW(widePath.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (const std::string reason = common::untrustedCodeReason(path); !reason.empty())
            throw std::runtime_error(texts::pluginRefused(path, reason));
    }
    // libmosquitto beside it, then the system's folders; never the working directory. Never
    // freed: at exit the network thread may still run in it.
    HMODULE plugin =
        LoadLibraryExW(widePath.c_str(), nullptr,
                       LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!plugin) {
        throw std::runtime_error(texts::pluginCannotLoad(path, systemMessage(GetLastError())));
    }
    const auto factory = reinterpret_cast<MqttFactory>(
        reinterpret_cast<void *>(GetProcAddress(plugin, kMqttFactory)));
    if (!factory) {
        throw std::runtime_error(texts::pluginLacksEntry(path, kMqttFactory));
    }
    return std::unique_ptr<MqttDevices>(factory(std::move(broker), std::move(commands)));
}

} // namespace builtin
