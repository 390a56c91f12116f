// The user's store on Windows: the six values as REG_SZ texts under the key where programs of
// this kind keep their texts, read from there and saved there, and nothing else touched. Each
// run has a Wine prefix, and so a registry, of its own.
#include "channelsettings.h"
#include "settingsstore.h"
#include "testmain.h"

#include <QDir>
#include <QTest>

#include <windows.h>

#include <optional>

namespace {

const wchar_t kKey[] = L"Software\\VB and VBA Program Settings\\Brisolva\\Settings";

std::wstring sectionKey(int channel)
{
    return kKey + std::to_wstring(channel + 1);
}

// A value as the registry holds it: its text when it is REG_SZ, nothing when it is not there or
// of another type.
std::optional<QString> registryText(int channel, const wchar_t *name)
{
    wchar_t text[256] = {};
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, sectionKey(channel).c_str(), name, RRF_RT_REG_SZ, nullptr,
                     text, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return QString::fromWCharArray(text);
}

void setRegistryText(int channel, const wchar_t *name, const QString &text)
{
    HKEY key = nullptr;
    QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, sectionKey(channel).c_str(), 0, nullptr, 0,
                             KEY_SET_VALUE, nullptr, &key, nullptr),
             LONG(ERROR_SUCCESS));
    const std::wstring wide = text.toStdWString();
    QCOMPARE(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(wide.c_str()),
                            DWORD((wide.size() + 1) * sizeof(wchar_t))),
             LONG(ERROR_SUCCESS));
    RegCloseKey(key);
}

bool keyExists(const wchar_t *path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

} // namespace

class TestRegistryStore : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\Brisolva");
    }

    void readingAnEmptyRegistryGivesTheDefaultsAndWritesNothing()
    {
        const SettingsStore store;
        QVERIFY2(store.location().contains("VB and VBA Program Settings\\Brisolva"),
                 qPrintable(store.location()));
        const StoredChannel first = readChannel(store, 0);
        QCOMPARE(first.device, "");
        QCOMPARE(first.minutes, "01");
        QCOMPARE(first.seconds, "20");
        // Qt opens the application's key itself; the sections are made only by a save.
        QVERIFY(!keyExists(sectionKey(0).c_str()));
        QVERIFY(!keyExists(sectionKey(1).c_str()));
    }

    void readsTheValuesTheOldProgramLeft()
    {
        setRegistryText(0, L"Device", QStringLiteral("Fläkt"));
        setRegistryText(0, L"Minutes", "07");
        setRegistryText(0, L"Seconds", "33");
        setRegistryText(1, L"Device", "Pump");
        const SettingsStore store;
        const StoredChannel first = readChannel(store, 0);
        QCOMPARE(first.device, QStringLiteral("Fläkt"));
        QCOMPARE(first.minutes, "07");
        QCOMPARE(first.seconds, "33");
        QCOMPARE(readChannel(store, 1).device, "Pump");
        QCOMPARE(readChannel(store, 1).minutes, "01");
    }

    void savesAllSixAsTextsUnderTheirSections()
    {
        {
            SettingsStore store;
            writeChannel(store, 0, QStringLiteral("Fläkt på övervåningen"), "05", 20);
            writeChannel(store, 1, QString(), "59", 0);
            QVERIFY(!store.save().has_value());
        }
        QCOMPARE(registryText(0, L"Device"), QStringLiteral("Fläkt på övervåningen"));
        QCOMPARE(registryText(0, L"Minutes"), "05");
        QCOMPARE(registryText(0, L"Seconds"), "20");
        QCOMPARE(registryText(1, L"Device"), "");
        QCOMPARE(registryText(1, L"Minutes"), "59");
        QCOMPARE(registryText(1, L"Seconds"), "0");
        // And read back by a store of the next run.
        const SettingsStore next;
        QCOMPARE(readChannel(next, 0).device, QStringLiteral("Fläkt på övervåningen"));
        QCOMPARE(readChannel(next, 1).minutes, "59");
    }

    void aDeviceLeftAsItIsKeepsTheStoredName()
    {
        setRegistryText(0, L"Device", "Pump");
        {
            SettingsStore store;
            writeChannel(store, 0, std::nullopt, "10", 5);
            QVERIFY(!store.save().has_value());
        }
        QCOMPARE(registryText(0, L"Device"), "Pump");
        QCOMPARE(registryText(0, L"Minutes"), "10");
    }

    void theInstanceLockIsInTheLocalAppDataFolder()
    {
        const SettingsStore store;
        const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
        QVERIFY(!local.isEmpty());
        QVERIFY2(QDir::fromNativeSeparators(store.instanceLockPath())
                     .startsWith(local + "/Brisolva/", Qt::CaseInsensitive),
                 qPrintable(store.instanceLockPath() + " not under " + local));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestRegistryStore)
#include "tst_registrystore.moc"
