// For the settings fault tests, on one INI file:
//   settingssaver FILE        saves two value sets in turn, without end (to be killed), and
//                             prints "saved N" after the Nth save
//   settingssaver FILE 0|1    saves one value set once
//   settingssaver FILE read   prints the six texts, one a line; exits 1 if the file is not INI
#include "channelsettings.h"
#include "settingsstore.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

namespace {
void saveSet(const QString &file, int set)
{
    SettingsStore store(file);
    const QString mark = QString::number(set);
    writeChannel(store, 0, "Pump " + mark, "0" + mark, 10 + set);
    writeChannel(store, 1, QStringLiteral("Fläkt ") + mark, "3" + mark, 40 + set);
    if (const auto error = store.save())
        std::fprintf(stderr, "%s\n", qPrintable(error->message));
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    const QString file = args.at(1);
    if (args.size() > 2 && args.at(2) == "read") {
        const QSettings check(file, QSettings::IniFormat);
        if (check.status() != QSettings::NoError)
            return 1;
        const SettingsStore store(file);
        for (int channel : {0, 1}) {
            const StoredChannel stored = readChannel(store, channel);
            std::printf("%s\n%s\n%s\n", qPrintable(stored.device), qPrintable(stored.minutes),
                        qPrintable(stored.seconds));
        }
        return 0;
    }
    if (args.size() > 2) {
        saveSet(file, args.at(2).toInt());
        return 0;
    }
    for (int round = 0;; ++round) {
        saveSet(file, round % 2);
        // Tells the test that saving is under way, so that its kill lands among the saves rather
        // than during the start-up.
        std::printf("saved %d\n", round + 1);
        std::fflush(stdout);
    }
}
