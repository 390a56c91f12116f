#include "childprocess.h"
#include "onentryprint.h"
#include "onrecord.h"
#include "onrecordsets.h"
#include "settingstexts.h"
#include "testmain.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;

namespace {
// Holds every write until the test opens it, counting what was asked to be written. Shared with
// the writer's thread, which may outlive the writer.
class WriteGate
{
public:
    static std::shared_ptr<WriteGate> make() { return std::make_shared<WriteGate>(); }

    static OnRecordWriterOptions options(const std::shared_ptr<WriteGate> &gate)
    {
        OnRecordWriterOptions options;
        options.write = [gate](const QString &path, const OnEntries &entries) {
            return gate->write(path, entries);
        };
        return options;
    }

    // True once n writes have begun.
    bool waitForWrites(int n)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_seen.size() >= n; });
    }

    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

    // True while a write waits at the gate.
    bool inside()
    {
        const std::lock_guard lock(m_mutex);
        return m_inside;
    }

    QList<OnEntries> seen()
    {
        const std::lock_guard lock(m_mutex);
        return m_seen;
    }

    // The gate's write fails with this reason once it is let through; empty: the real write.
    void failWith(const QString &reason)
    {
        const std::lock_guard lock(m_mutex);
        m_failure = reason;
    }

private:
    std::optional<QString> write(const QString &path, const OnEntries &entries)
    {
        QString failure;
        {
            std::unique_lock lock(m_mutex);
            m_seen.append(entries);
            m_inside = true;
            m_changed.notify_all();
            // Bounded, so that a writer that waits for its own write cannot hang the test.
            m_changed.wait_for(lock, 30s, [this] { return m_open; });
            m_inside = false;
            failure = m_failure;
        }
        if (!failure.isEmpty())
            return failure;
        return writeOnRecord(path, entries);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<OnEntries> m_seen;
    bool m_inside = false;
    bool m_open = false;
    QString m_failure;
};

// What a writer reported, from its thread.
class Reports
{
public:
    static std::function<void(const QString &)> into(const std::shared_ptr<Reports> &reports)
    {
        return [reports](const QString &message) {
            const std::lock_guard lock(reports->m_mutex);
            reports->m_messages.append(message);
        };
    }

    QStringList messages()
    {
        const std::lock_guard lock(m_mutex);
        return m_messages;
    }

private:
    std::mutex m_mutex;
    QStringList m_messages;
};

// Sets environment variables for one test function and puts them back after it.
class EnvironmentChange
{
    Q_DISABLE_COPY_MOVE(EnvironmentChange)

public:
    EnvironmentChange() = default;
    ~EnvironmentChange()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }

    void set(const char *name, const std::optional<QByteArray> &value)
    {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name)
                                       ? std::optional<QByteArray>(qgetenv(name))
                                       : std::nullopt);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

const OnEntries kPump{{0, 7, QStringLiteral("Pump"), 1000, 4000}};
const OnEntries kFan{{1, 3, QStringLiteral("Fläkt"), 2000, 5000}};
const OnEntries kBoth{kPump.first(), kFan.first()};

QJsonObject goodEntry()
{
    return {{"channel", 0},
            {"deviceId", 7},
            {"deviceName", "Pump"},
            {"onSinceMs", 1000},
            {"offDueMs", 4000}};
}

QJsonObject entryWith(const QString &key, const QJsonValue &value)
{
    QJsonObject entry = goodEntry();
    entry.insert(key, value);
    return entry;
}

QJsonObject entryWithout(const QString &key)
{
    QJsonObject entry = goodEntry();
    entry.remove(key);
    return entry;
}

QByteArray recordOf(const QJsonArray &entries, const QJsonValue &version = 1)
{
    return QJsonDocument(QJsonObject{{"version", version}, {"on", entries}}).toJson();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// What a completed write of entries leaves on disk.
QByteArray writtenRecord(const OnEntries &entries)
{
    const QTemporaryDir scratch;
    const QString path = scratch.filePath("on.json");
    if (writeOnRecord(path, entries))
        qFatal("cannot write %s", qPrintable(path));
    return readFile(path);
}
} // namespace

class TestOnRecord : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.emplace().isValid());
        m_path = m_dir->filePath("state/Brisolva/on.json");
    }

    void aRecordReadsBackAsWritten_data()
    {
        QTest::addColumn<OnEntries>("entries");
        QTest::newRow("nothing on") << OnEntries();
        QTest::newRow("one channel")
            << OnEntries{{1, 0, QStringLiteral("Värmare \"vind\"\nrad 2\r\n\\"), 0, 1}};
        QTest::newRow("both channels") << OnEntries{
            {0, -2147483647 - 1, QString(), 9007199254740992, 9007199254740992},
            {1, 2147483647, QStringLiteral("ÅÄÖ 日本 🙂 \u0001\u001f ") + QChar(0) + "} ]",
             0, 0}};
        QTest::newRow("channel 1 before channel 0") << OnEntries{kFan.first(), kPump.first()};
        QTest::newRow("each kind, devices owed their off beside the channels'")
            << OnEntries{{0, 7, "Pump", 1000, 4000, OnEntryKind::Ahead},
                         {1, 3, "Fläkt", 2000, 5000},
                         {0, 8, "Lampa", 500, 900, OnEntryKind::OffSent},
                         {1, 9, "Värmare", 600, 700, OnEntryKind::OffSent}};
    }

    void aRecordReadsBackAsWritten()
    {
        QFETCH(OnEntries, entries);
        {
            OnRecordWriter writer(m_path);
            writer.request(entries);
            QVERIFY(writer.flush(10s));
        }
        const LeftOver left = readLeftOver(m_path);
        QCOMPARE(left.message, QString());
        QCOMPARE(left.entries, entries);
        QVERIFY(!QFile::exists(m_path + ".bad"));
        // A later write replaces it whole.
        QVERIFY(!writeOnRecord(m_path, kPump));
        QCOMPARE(readLeftOver(m_path).entries, kPump);
    }

    void thePathFollowsXdgStateHome_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("stateHome");
        QTest::addColumn<QString>("expected"); // below the test's folder; a pattern

        const QString keyed = "on-[0-9a-f]{16}\\.json";
        QTest::newRow("unset") << std::optional<QByteArray>()
                               << "home/\\.local/state/Brisolva/on\\.json";
        QTest::newRow("empty") << std::optional<QByteArray>("")
                               << "home/\\.local/state/Brisolva/on\\.json";
        QTest::newRow("relative") << std::optional<QByteArray>("elsewhere/state")
                                  << "home/\\.local/state/Brisolva/on\\.json";
        QTest::newRow("absolute, the default folder")
            << std::optional<QByteArray>("@/home/.local/state/")
            << "home/\\.local/state/Brisolva/on\\.json";
        // Another home may share this state folder: its own settings file is another one.
        QTest::newRow("absolute, elsewhere") << std::optional<QByteArray>("@/elsewhere/state/")
                                             << "elsewhere/state/Brisolva/" + keyed;
    }

    void thePathFollowsXdgStateHome()
    {
        QFETCH(std::optional<QByteArray>, stateHome);
        QFETCH(QString, expected);
        const QByteArray root = QFile::encodeName(m_dir->path());
        if (stateHome && stateHome->startsWith('@'))
            stateHome = root + stateHome->mid(1);
        EnvironmentChange environment;
        environment.set("HOME", root + "/home");
        environment.set("XDG_STATE_HOME", stateHome);
        const QString path = onRecordPath(m_dir->filePath("home/.config/Brisolva/Brisolva.ini"));
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(m_dir->path() + "/") + expected));
        QVERIFY2(pattern.match(path).hasMatch(), qPrintable(path));
    }

    // One record per instance lock: two programs on two settings files never share one, and
    // two ways to one settings file lead to one record as they lead to one lock.
    void eachSettingsFileHasARecordOfItsOwn()
    {
        const QByteArray root = QFile::encodeName(m_dir->path());
        EnvironmentChange environment;
        environment.set("HOME", root + "/home");
        environment.set("XDG_STATE_HOME", std::nullopt);
        QVERIFY(QDir().mkpath(m_dir->filePath("home/.config/Brisolva")));
        QVERIFY(QDir().mkpath(m_dir->filePath("other/Brisolva")));
        QVERIFY(QFile::link(m_dir->filePath("other"), m_dir->filePath("linked")));

        const QString own = onRecordPath(m_dir->filePath("home/.config/Brisolva/Brisolva.ini"));
        const QString other = onRecordPath(m_dir->filePath("other/Brisolva/Brisolva.ini"));
        const QString otherName = onRecordPath(m_dir->filePath("other/Brisolva/Annan.ini"));
        QCOMPARE(own, m_dir->filePath("home/.local/state/Brisolva/on.json"));
        QCOMPARE(QFileInfo(other).path(), QFileInfo(own).path());
        QVERIFY2(QRegularExpression("/on-[0-9a-f]{16}\\.json$").match(other).hasMatch(),
                 qPrintable(other));
        QVERIFY(other != otherName);
        QCOMPARE(onRecordPath(m_dir->filePath("linked/Brisolva/Brisolva.ini")), other);
        QCOMPARE(onRecordPath(m_dir->filePath("other//Brisolva/./Brisolva.ini")), other);
        // The user's own file named through XDG_CONFIG_HOME, or through a link, is still theirs.
        QVERIFY(QFile::link(m_dir->filePath("home/.config"), m_dir->filePath("config-link")));
        QCOMPARE(onRecordPath(m_dir->filePath("config-link/Brisolva/Brisolva.ini")), own);
    }

    void anUntrustedRecordIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        using T = SettingsTexts;
        const auto notJson = [](const QByteArray &content) {
            QJsonParseError error;
            QJsonDocument::fromJson(content, &error);
            return T::recordNotValidJson(error.errorString(), error.offset);
        };

        const QByteArray written = writtenRecord(onRecordSet(0));
        const QByteArray cut = written.left(written.size() / 2);
        QTest::newRow("cut off") << cut << notJson(cut);
        const QByteArray cutAtBrace = written.left(written.lastIndexOf('}'));
        QTest::newRow("cut off after the last brace but one") << cutAtBrace << notJson(cutAtBrace);
        QTest::newRow("empty") << QByteArray() << T::recordEmpty();
        QTest::newRow("blanks") << QByteArray(" \n\t") << T::recordEmpty();
        QByteArray garbage(300, Qt::Uninitialized);
        QRandomGenerator generator(11);
        for (char &byte : garbage)
            byte = char(generator.bounded(256));
        QTest::newRow("random bytes") << garbage << notJson(garbage);
        QTest::newRow("a list") << QByteArray("[{\"version\": 1}]") << T::recordNotAnObject();
        QTest::newRow("no version") << QByteArray("{\"on\": []}") << T::notAWholeNumber("version");
        QTest::newRow("version as text") << recordOf({}, "1") << T::notAWholeNumber("version");
        QTest::newRow("version with a fraction")
            << recordOf({}, 1.5) << T::notAWholeNumber("version");
        QTest::newRow("newer version") << recordOf({goodEntry()}, 2) << T::versionTooNew(2, 1);
        QTest::newRow("version 0") << recordOf({}, 0) << T::noSuchVersion(0);
        QTest::newRow("entries not a list")
            << QByteArray("{\"version\": 1, \"on\": {}}") << T::notAList("on");
        QTest::newRow("no entries") << QByteArray("{\"version\": 1}") << T::notAList("on");
        QTest::newRow("entry not an object")
            << recordOf({7}) << T::recordEntry(1, T::entryNotAnObject());
        QTest::newRow("three entries")
            << recordOf({goodEntry(), entryWith("channel", 1), entryWith("channel", 1)})
            << T::tooManyEntries(3);
        QTest::newRow("channel twice")
            << recordOf({goodEntry(), entryWith("deviceId", 8)}) << T::channelTwice(0);
        QTest::newRow("channel twice, once ahead")
            << recordOf({goodEntry(), entryWith("kind", "ahead")}) << T::channelTwice(0);
        QTest::newRow("three entries besides one owed its off")
            << recordOf({goodEntry(), entryWith("channel", 1), entryWith("kind", "offSent"),
                         entryWith("channel", 1)})
            << T::tooManyEntries(3);
        const QString unknownKind = T::recordEntry(1, T::unknownKind("kind", "ahead", "offSent"));
        QTest::newRow("kind unknown") << recordOf({entryWith("kind", "off")}) << unknownKind;
        QTest::newRow("kind a number") << recordOf({entryWith("kind", 1)}) << unknownKind;
        QTest::newRow("kind null")
            << recordOf({entryWith("kind", QJsonValue::Null)}) << unknownKind;
        QTest::newRow("channel 2")
            << recordOf({entryWith("channel", 2)}) << T::recordEntry(1, T::noSuchChannel(2));
        QTest::newRow("channel -1") << recordOf({goodEntry(), entryWith("channel", -1)})
                                    << T::recordEntry(2, T::noSuchChannel(-1));
        QTest::newRow("channel 0.5") << recordOf({entryWith("channel", 0.5)})
                                     << T::recordEntry(1, T::notAWholeNumber("channel"));
        QTest::newRow("channel as text") << recordOf({entryWith("channel", "0")})
                                         << T::recordEntry(1, T::notAWholeNumber("channel"));
        QTest::newRow("id above 32 bits") << recordOf({entryWith("deviceId", 2147483648LL)})
                                          << T::recordEntry(1, T::idBeyond32Bits(2147483648LL));
        QTest::newRow("id below 32 bits") << recordOf({entryWith("deviceId", -2147483649LL)})
                                          << T::recordEntry(1, T::idBeyond32Bits(-2147483649LL));
        QTest::newRow("id as text") << recordOf({entryWith("deviceId", "7")})
                                    << T::recordEntry(1, T::notAWholeNumber("deviceId"));
        QTest::newRow("id missing") << recordOf({entryWithout("deviceId")})
                                    << T::recordEntry(1, T::notAWholeNumber("deviceId"));
        QTest::newRow("name a number") << recordOf({entryWith("deviceName", 7)})
                                       << T::recordEntry(1, T::notAText("deviceName"));
        QTest::newRow("name null") << recordOf({entryWith("deviceName", QJsonValue::Null)})
                                   << T::recordEntry(1, T::notAText("deviceName"));
        QTest::newRow("name missing") << recordOf({entryWithout("deviceName")})
                                      << T::recordEntry(1, T::notAText("deviceName"));
        QTest::newRow("time before 1970") << recordOf({entryWith("onSinceMs", -1)})
                                          << T::recordEntry(1, T::timeOutOfRange("onSinceMs"));
        QTest::newRow("time beyond 2^53") << recordOf({entryWith("offDueMs", 9007199254740993LL)})
                                          << T::recordEntry(1, T::timeOutOfRange("offDueMs"));
        QTest::newRow("time 1e300") << recordOf({entryWith("offDueMs", 1e300)})
                                    << T::recordEntry(1, T::notAWholeNumber("offDueMs"));
        QTest::newRow("time with a fraction") << recordOf({entryWith("offDueMs", 4000.5)})
                                              << T::recordEntry(1, T::notAWholeNumber("offDueMs"));
        QTest::newRow("time missing") << recordOf({entryWithout("onSinceMs")})
                                      << T::recordEntry(1, T::notAWholeNumber("onSinceMs"));
        // A channel is on for at most its longest duration and the tick that switches off.
        QJsonObject tooLong = entryWith("offDueMs", 1000 + 61001);
        QTest::newRow("off more than the longest on-time after its on")
            << recordOf({tooLong})
            << T::recordEntry(1, T::onTooLong("offDueMs", 61001, "onSinceMs", 61000));
        QJsonObject aDay = entryWith("offDueMs", 1000 + 86400000);
        aDay.insert("channel", 1);
        QTest::newRow("off a day after its on, on channel 2")
            << recordOf({goodEntry(), aDay})
            << T::recordEntry(2, T::onTooLong("offDueMs", 86400000, "onSinceMs", 61000));
        QTest::newRow("off before its on")
            << recordOf({entryWith("offDueMs", 999)})
            << T::recordEntry(1, T::offBeforeOn("offDueMs", "onSinceMs"));
        QTest::newRow("larger than 64 KiB")
            << recordOf({goodEntry()}) + QByteArray(kOnRecordSizeLimit, ' ')
            << T::recordTooLarge(64);
    }

    void anUntrustedRecordIsSetAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        writeFile(m_path, content);
        // An older one gives way.
        writeFile(m_path + ".bad", "older");

        const LeftOver left = readLeftOver(m_path);
        QCOMPARE(left.entries, OnEntries());
        QCOMPARE(left.message, SettingsTexts::recordSetAside(m_path, reason, m_path + ".bad"));
        QVERIFY(!QFile::exists(m_path));
        QCOMPARE(readFile(m_path + ".bad"), content);

        // Set aside, it is never read again, and the next write goes in its place.
        QCOMPARE(readLeftOver(m_path).message, QString());
        QVERIFY(!writeOnRecord(m_path, kPump));
        QCOMPARE(readLeftOver(m_path).entries, kPump);
        QCOMPARE(readFile(m_path + ".bad"), content);
    }

    void aRecordWithinTheRulesIsTrusted_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<OnEntries>("entries");

        QJsonObject withNote = goodEntry();
        withNote.insert("note", QJsonArray{1, 2});
        QJsonObject record{{"version", 1}, {"on", QJsonArray{withNote}}, {"by", "hand"}};
        QTest::newRow("keys it does not know") << QJsonDocument(record).toJson() << kPump;
        const QByteArray one = recordOf({goodEntry()});
        QTest::newRow("exactly 64 KiB")
            << one + QByteArray(kOnRecordSizeLimit - one.size(), '\n') << kPump;
        QJsonObject longest = entryWith("offDueMs", 1000 + 61000);
        longest.insert("channel", 1);
        QTest::newRow("off the longest on-time after its on")
            << recordOf({entryWith("offDueMs", 1000 + 61000), longest})
            << OnEntries{{0, 7, "Pump", 1000, 62000}, {1, 7, "Pump", 1000, 62000}};
        QTest::newRow("off at its on")
            << recordOf({entryWith("offDueMs", 1000)}) << OnEntries{{0, 7, "Pump", 1000, 1000}};
        QTest::newRow("whole numbers written with a fraction or an exponent")
            << QByteArray("{\"version\": 1.0, \"on\": [{\"channel\": 0, \"deviceId\": 7.0, "
                          "\"deviceName\": \"Pump\", \"onSinceMs\": 1e3, \"offDueMs\": 4e3}]}")
            << kPump;
        QJsonObject offSent = goodEntry();
        offSent.insert("kind", "offSent");
        QTest::newRow("a device owed its off beside its channel's")
            << recordOf({goodEntry(), offSent, offSent})
            << OnEntries{kPump.first(),
                         {0, 7, "Pump", 1000, 4000, OnEntryKind::OffSent},
                         {0, 7, "Pump", 1000, 4000, OnEntryKind::OffSent}};
    }

    void aRecordWithinTheRulesIsTrusted()
    {
        QFETCH(QByteArray, content);
        QFETCH(OnEntries, entries);
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        writeFile(m_path, content);
        const LeftOver left = readLeftOver(m_path);
        QCOMPARE(left.message, QString());
        QCOMPARE(left.entries, entries);
        QCOMPARE(readFile(m_path), content);
    }

    void aMissingRecordIsNoEntries()
    {
        const LeftOver left = readLeftOver(m_path);
        QCOMPARE(left.entries, OnEntries());
        QCOMPARE(left.message, QString());
        // Reading makes nothing.
        QVERIFY(!QFileInfo::exists(QFileInfo(m_path).path()));
    }

    // The writer tells of a state folder it cannot make; the start has nothing to read.
    void aFileInTheFoldersPlaceIsNoRecord()
    {
        writeFile(m_dir->filePath("state"), "in the way");
        const LeftOver left = readLeftOver(m_path);
        QCOMPARE(left.entries, OnEntries());
        QCOMPARE(left.message, QString());
    }

    void whatAKilledWriteLeftBesideTheRecordIsRemoved()
    {
        const QDir folder = QFileInfo(m_path).dir();
        QVERIFY(folder.mkpath("."));
        const QByteArray record = writtenRecord(kPump);
        writeFile(m_path, record);
        const QStringList kept{"on.json",         "on.json.bad",    "on.json.Ab12C",
                               "on.json.Ab12Cde", "on.json.Ab-12C", "other.Ab12Cd"};
        for (const QString &name : kept + QStringList{"on.json.Ab12Cd", "on.json.ZZZZZZ"}) {
            if (name != "on.json")
                writeFile(folder.filePath(name), record);
        }
        QCOMPARE(readLeftOver(m_path).entries, kPump);
        QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
        names.sort();
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(names, expected);
    }

    void aRecordThatCannotBeOpenedIsLeftInPlace()
    {
        QVERIFY(QDir().mkpath(m_path));
        const LeftOver left = readLeftOver(m_path);
        QCOMPARE(left.entries, OnEntries());
        QCOMPARE(left.message, SettingsTexts::recordUnreadable(m_path, SettingsTexts::isAFolder()));
        QVERIFY(QFileInfo(m_path).isDir());
        QVERIFY(!QFileInfo::exists(m_path + ".bad"));
    }

    void aLinkAtTheRecordIsSetAsideUnread_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("a link to a record") << false;
        QTest::newRow("a link to nothing") << true;
    }

    // Whoever can write in the state folder must not make the record a read of another file.
    void aLinkAtTheRecordIsSetAsideUnread()
    {
        QFETCH(bool, dangling);
        const QString target = m_dir->filePath("elsewhere/on.json");
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        if (!dangling)
            writeFile(target, writtenRecord(kPump));
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        QVERIFY(QFile::link(target, m_path));

        const LeftOver left = readLeftOver(m_path);
        QCOMPARE(left.entries, OnEntries());
        QCOMPARE(left.message, SettingsTexts::recordSetAside(m_path, SettingsTexts::recordIsALink(),
                                                             m_path + ".bad"));
        QVERIFY(!QFileInfo(m_path).isSymLink());
        QCOMPARE(QFileInfo(m_path + ".bad").symLinkTarget(), target);
        if (!dangling)
            QCOMPARE(readFile(target), writtenRecord(kPump));
    }

    void aWriteReplacesALinkAtTheRecord_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("a link to a file of the user's") << false;
        QTest::newRow("a link to nothing") << true;
    }

    // Nor a write of it, or of the file written aside, one of another file: the link goes.
    void aWriteReplacesALinkAtTheRecord()
    {
        QFETCH(bool, dangling);
        const QString elsewhere = m_dir->filePath("elsewhere");
        const QString target = QDir(elsewhere).filePath("precious");
        QVERIFY(QDir().mkpath(elsewhere));
        if (!dangling)
            writeFile(target, "precious");
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        QVERIFY(QFile::link(target, m_path));

        const std::optional<QString> failure = writeOnRecord(m_path, kPump);
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QVERIFY(!QFileInfo(m_path).isSymLink());
        QCOMPARE(readLeftOver(m_path).entries, kPump);
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 dangling ? QStringList() : QStringList{"precious"});
        if (!dangling)
            QCOMPARE(readFile(target), QByteArray("precious"));
    }

    void requestReturnsWhileAWriteIsSlow()
    {
        const auto gate = WriteGate::make();
        OnRecordWriter writer(m_path, WriteGate::options(gate));
        writer.request(kPump);
        QVERIFY(gate->waitForWrites(1));

        writer.request(kFan);
        writer.request(kBoth);
        // Neither request waited for the write that is still at the gate.
        QVERIFY(gate->inside());
        QVERIFY(!writer.flush(0ms));

        gate->open();
        QVERIFY(writer.flush(10s));
        // The record in between was skipped; the latest is on disk.
        QCOMPARE(gate->seen(), QList<OnEntries>({kPump, kBoth}));
        QCOMPARE(readLeftOver(m_path).entries, kBoth);
    }

    void anUnchangedRecordIsNotWrittenAgain()
    {
        const auto gate = WriteGate::make();
        gate->open();
        OnRecordWriter writer(m_path, WriteGate::options(gate));
        for (const OnEntries &entries : {kPump, kPump, kFan, kFan, kPump}) {
            writer.request(entries);
            QVERIFY(writer.flush(10s));
        }
        QCOMPARE(gate->seen(), QList<OnEntries>({kPump, kFan, kPump}));
    }

    void eachFailureIsReportedOnceUntilAWriteSucceeds()
    {
        // Each write takes the next outcome; empty: success.
        const QStringList outcomes{"full", "full", "", "full", "gone", "full", "gone"};
        auto next = std::make_shared<std::atomic<int>>(0);
        const auto reports = std::make_shared<Reports>();
        OnRecordWriterOptions options;
        options.report = Reports::into(reports);
        options.write = [next, outcomes](const QString &, const OnEntries &) {
            const QString outcome = outcomes.value((*next)++);
            return outcome.isEmpty() ? std::nullopt : std::optional<QString>(outcome);
        };
        // No retries of its own: each write here is a request of the test's.
        options.retryAfter = std::chrono::hours(1);
        OnRecordWriter writer(m_path, options);
        for (int i = 0; i < outcomes.size(); ++i) {
            writer.request({{0, i, "Pump", 1000, 4000}});
            QCOMPARE(writer.flush(10s), outcomes.at(i).isEmpty());
        }
        QCOMPARE(next->load(), int(outcomes.size()));
        const QString full = SettingsTexts::recordNotWritten(m_path, "full");
        QCOMPARE(reports->messages(),
                 QStringList({full, full, SettingsTexts::recordNotWritten(m_path, "gone")}));
    }

    void aFailedWriteIsTriedAgainUntilItSucceeds()
    {
        // The folder to be made is a plain file: nothing can be written, root included.
        const QString blocker = m_dir->filePath("state");
        writeFile(blocker, "in the way");
        const auto reports = std::make_shared<Reports>();
        OnRecordWriterOptions options;
        options.report = Reports::into(reports);
        options.retryAfter = 10ms;
        OnRecordWriter writer(m_path, options);
        writer.request(kBoth);
        QVERIFY(!writer.flush(10s));
        QCOMPARE(reports->messages().size(), 1);
        QVERIFY2(reports->messages().first().contains(m_path), qPrintable(reports->messages()[0]));

        // With no request of its own, the record is there once the folder can be made.
        QVERIFY(QFile::remove(blocker));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_path), 10000);
        QVERIFY(writer.flush(10s));
        QCOMPARE(readLeftOver(m_path).entries, kBoth);
        // The retries failed as the first write did, and were not told again.
        QCOMPARE(reports->messages().size(), 1);
    }

    void theEndLeavesAStuckWriteBehind()
    {
        const auto gate = WriteGate::make();
        gate->failWith("stuck");
        const auto reports = std::make_shared<Reports>();
        {
            OnRecordWriterOptions options = WriteGate::options(gate);
            options.report = Reports::into(reports);
            options.endGrace = 50ms;
            OnRecordWriter writer(m_path, options);
            writer.request(kPump);
            QVERIFY(gate->waitForWrites(1));
        }
        // The writer is gone while its write is still at the gate.
        QVERIFY(gate->inside());
        gate->open();
        // The thread ends with the write and lets go of the gate; its failure is told to no one.
        QTRY_COMPARE(gate.use_count(), 1);
        QCOMPARE(reports->messages(), QStringList());
    }

    void aKillAtAnyMomentLeavesOneOfTheRecords()
    {
        QRandomGenerator generator(2026);
        int seen[2] = {};
        for (int round = 0; round < 30; ++round) {
            QProcess saver;
            endWithThisProcess(saver);
            saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            saver.start(QStringLiteral(ON_RECORD_SAVER), {m_path});
            // The kill counts from a completed write, not from the start, which takes longer than
            // many writes do, and after a random number of them, so that also a slow disk sees
            // each record as the old one.
            QVERIFY(waitForWrites(saver, 1 + int(generator.bounded(2))));
            QTest::qWait(int(generator.bounded(0, 20)));
            saver.kill();
            QVERIFY(saver.waitForFinished());

            const LeftOver left = readLeftOver(m_path);
            QCOMPARE(left.message, QString());
            QVERIFY2(left.entries == onRecordSet(0) || left.entries == onRecordSet(1),
                     readFile(m_path).constData());
            ++seen[left.entries == onRecordSet(0) ? 0 : 1];
        }
        // Both records were seen, so the kills did land in the middle of the writing.
        QVERIFY(seen[0] > 0);
        QVERIFY(seen[1] > 0);
        const QStringList left =
            QDir(QFileInfo(m_path).path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left == QStringList{"on.json"}, qPrintable(left.join(", ")));
    }

private:
    static bool waitForWrites(QProcess &saver, int count)
    {
        const QDeadlineTimer deadline(10000);
        for (int seen = 0; seen < count;) {
            if (saver.canReadLine()) {
                if (!saver.readLine().startsWith("written "))
                    return false;
                ++seen;
            } else if (deadline.hasExpired() ||
                       !saver.waitForReadyRead(int(deadline.remainingTime()))) {
                return false;
            }
        }
        return true;
    }

    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

BRISOLVA_TEST_GUILESS_MAIN(TestOnRecord)
#include "tst_onrecord.moc"
