/*
 * Loads a device library as the program does and switches its devices on command. A test runs
 * the built-in library in a probe of its own: the library's state (its devices, its connection)
 * lasts as long as the process, and it tells its problems on that process's standard error.
 *
 * One command a line on standard input, each answered on standard output:
 *   list            the device count, then one "ID<tab>NAME<tab>FAILSAFE" line per device
 *                   (FAILSAFE: the seconds of its own switch-off timer, 0 for none); each
 *                   begins a listing, as the program's start and reload do
 *   on ID, off ID   the library's result and the call's duration in nanoseconds
 */
#include "deviceerror.h"
#include "devicelibrary.h"

#include <QElapsedTimer>
#include <QLibrary>

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: devicesprobe LIBRARY\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    std::optional<DeviceLibrary> devices;
    try {
        devices.emplace(QStringList{path});
    } catch (const DeviceError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    // The program's loader keeps the switching result to itself; the tests want it.
    QLibrary library(path);
    const auto turnOn = reinterpret_cast<decltype(&devTurnOn)>(library.resolve("devTurnOn"));
    const auto turnOff = reinterpret_cast<decltype(&devTurnOff)>(library.resolve("devTurnOff"));
    if (!turnOn || !turnOff) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 2;
    }

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "list") {
            try {
                const QList<DeviceEntry> entries = devices->readDevices();
                std::cout << entries.size() << '\n';
                for (const DeviceEntry &entry : entries)
                    std::cout << entry.id << '\t' << entry.name.toStdString() << '\t'
                              << entry.failsafeOffSeconds << '\n';
            } catch (const DeviceError &error) {
                std::fprintf(stderr, "%s\n", error.what());
                std::cout << "-1\n";
            }
        } else if (command == "on" || command == "off") {
            qint32 id = 0;
            words >> id;
            QElapsedTimer timer;
            timer.start();
            const qint32 result = command == "on" ? turnOn(id) : turnOff(id);
            const qint64 took = timer.nsecsElapsed();
            std::cout << result << ' ' << took << '\n';
        } else {
            std::cout << "?\n";
        }
        std::cout.flush();
    }
    return 0;
}
