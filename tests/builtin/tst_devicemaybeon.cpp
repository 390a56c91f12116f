// The built-in library's optional devMayBeOn, called in the test's own process: nonzero from an
// off until the broker has it, and where the device is checked, until the device confirms it;
// an on never counts.
#include "TellUsbD101.h"
#include "brokerfixture.h"
#include "probe.h"
#include "testmain.h"

#include <QLibrary>
#include <QTest>

#include <memory>

class TestDeviceMayBeOn : public QObject, public BrokerFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(startBroker(Memory::KeepsAll));
        m_library.setFileName(QStringLiteral(BUILTIN_DEVICE_LIBRARY));
        QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
        m_count = reinterpret_cast<decltype(&devGetNumberOfDevices)>(
            m_library.resolve("devGetNumberOfDevices"));
        m_id = reinterpret_cast<decltype(&devGetDeviceId)>(m_library.resolve("devGetDeviceId"));
        m_on = reinterpret_cast<decltype(&devTurnOn)>(m_library.resolve("devTurnOn"));
        m_off = reinterpret_cast<decltype(&devTurnOff)>(m_library.resolve("devTurnOff"));
        m_mayBeOn = reinterpret_cast<decltype(&devMayBeOn)>(m_library.resolve("devMayBeOn"));
        QVERIFY(m_count && m_id && m_on && m_off && m_mayBeOn);
    }

    void cleanupTestCase()
    {
        // The library's link ends with the process; it waits for nothing (exit_wait = 0).
        endBroker();
    }

    void tellsAnOffUntilItIsConfirmed()
    {
        // Nothing is read for it, and nothing switched.
        QCOMPARE(m_mayBeOn(), 0);
        const QString port = QString::number(m_port);
        QVERIFY(!writeDevicesFile(qEnvironmentVariable("XDG_CONFIG_HOME"),
                                  "[broker]\nhost = 127.0.0.1\nport = " + port.toUtf8() +
                                      "\nexit_wait = 0\n"
                                      "[device Pump]\npreset = tasmota\ntopic = pump\n"
                                      "[device Borta]\npreset = tasmota\ntopic = borta\n"
                                      "[device Okollad]\npreset = tasmota\ntopic = okollad\n"
                                      "confirm_within = 0\n")
                     .isEmpty());
        m_pump = addPlug(StandIn::Firmware::Tasmota, "pump");
        QVERIFY(m_pump);
        QVERIFY(startSubscriber("brisolva-maybeon-test"));

        QCOMPARE(m_count(), 3);
        const qint32 pump = m_id(0);
        const qint32 borta = m_id(1);
        const qint32 unchecked = m_id(2);
        QCOMPARE(m_mayBeOn(), 0);

        // The plug confirms what it is sent. The broker is held while an off is given, or under
        // load its acknowledgement (and the plug's report) may be in before the question.
        QVERIFY(m_on(pump));
        QCOMPARE(m_mayBeOn(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_pump->isOn(), 10000);
        m_broker->freeze();
        QVERIFY(m_off(pump));
        QVERIFY(m_mayBeOn() != 0);
        m_broker->thaw();
        QTRY_COMPARE_WITH_TIMEOUT(m_mayBeOn(), 0, 10000);
        QVERIFY(!m_pump->isOn());

        // An unchecked device: as soon as the broker has the off.
        m_broker->freeze();
        QVERIFY(m_off(unchecked));
        QVERIFY(m_mayBeOn() != 0);
        m_broker->thaw();
        QTRY_COMPARE_WITH_TIMEOUT(m_mayBeOn(), 0, 10000);

        // A device that does not answer holds it up, whatever the others do.
        QVERIFY(m_off(borta));
        QVERIFY(m_on(pump));
        QTRY_VERIFY_WITH_TIMEOUT(m_pump->isOn(), 10000);
        QVERIFY(m_off(pump));
        QTRY_COMPARE_WITH_TIMEOUT(m_pump->commands().size(), 4, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_subscriber->received("cmnd/borta/POWER", "OFF"), 10000);
        QVERIFY(m_mayBeOn() != 0);
        m_subscriber->publish("stat/borta/POWER", "OFF");
        QTRY_COMPARE_WITH_TIMEOUT(m_mayBeOn(), 0, 10000);
    }

private:
    StandIn *m_pump = nullptr;
    QLibrary m_library;
    decltype(&devGetNumberOfDevices) m_count = nullptr;
    decltype(&devGetDeviceId) m_id = nullptr;
    decltype(&devTurnOn) m_on = nullptr;
    decltype(&devTurnOff) m_off = nullptr;
    decltype(&devMayBeOn) m_mayBeOn = nullptr;
};

BRISOLVA_TEST_GUILESS_MAIN(TestDeviceMayBeOn)
#include "tst_devicemaybeon.moc"
