#include "fakes/fakeprompter.h"
#include "fakes/pseudoterminal.h"
#include "fakes/testsuite.h"
#include "phone/dialer.h"
#include "platform/adapters/deviceserialport.h"
#include "platform/adapters/eventloopwaiter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The dialer on the real serial port and the real pauses, with a pseudo-terminal as the
// line to the modem: the test reads what the program sends and answers as the modem.
class DialerPtyTest : public QObject
{
    Q_OBJECT
private slots:
    void dialsTheModem()
    {
        PseudoTerminal modem;
        QVERIFY(modem.ok());
        QTemporaryDir dir;
        QVERIFY(modem.linkAs(dir, "COM2"));
        DeviceSerialPort port{PortMap(dir.path())};
        port.setHardwareFlowControl(false); // a pseudo-terminal has no clear-to-send line
        FakePrompter prompter;
        EventLoopWaiter wait;
        Dialer dialer(port, prompter, wait);

        QByteArray dialCommand;
        QByteArray beforeConfirmation;
        prompter.answers = {Prompter::Answer::Yes, Prompter::Answer::Ok};
        modem.keepReading();
        prompter.whileMessageOpen = [&] {
            dialCommand = modem.readFor(19);
            QVERIFY(modem.write(dialCommand)); // the modem echoes what it is sent
            prompter.whileMessageOpen = [&] {
                beforeConfirmation = modem.readFor(1, 200);
            };
        };
        dialer.Dial("0-03-1234-5678", "COM2", true);

        QCOMPARE(dialCommand, QByteArray("ATDT0-03-1234-5678\r"));
        QCOMPARE(beforeConfirmation, QByteArray());
        QCOMPARE(modem.readFor(3), QByteArray("OK\r"));
        QCOMPARE(prompter.messages.size(), 2);
        QCOMPARE(prompter.messages[1].text, QStringLiteral("回線が通じたらＯＫを押してください"));
        // The port is let go: another program may open it now.
        DeviceSerialPort other{PortMap(dir.path())};
        QCOMPARE(other.open("COM2", 128, 128), int(SerialPort::Opened));
    }

    // The port lock goes with the device, not with the name it is reached by: another copy of
    // the program in its own folder, whose link of another name leads to the same device,
    // finds it held (the superuser too, whom the terminal's exclusive mode lets through).
    void portHeldByAnotherProgram_data()
    {
        QTest::addColumn<QString>("ours");
        QTest::newRow("the same link") << "COM3";
        QTest::newRow("another copy, another link") << "COM1";
    }
    void portHeldByAnotherProgram()
    {
        QFETCH(QString, ours);
        PseudoTerminal modem;
        QVERIFY(modem.ok());
        QTemporaryDir dir;
        QVERIFY(modem.linkAs(dir, "COM3"));
        QTemporaryDir otherCopy;
        QVERIFY(modem.linkAs(otherCopy, "COM1"));
        QProcess holder;
        holder.start(QStringLiteral(PORT_HOLDER), {dir.path(), "COM3"});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(5000));
        QCOMPARE(holder.readAllStandardOutput(), QByteArray("held\n"));

        DeviceSerialPort port{PortMap(ours == "COM3" ? dir.path() : otherCopy.path())};
        FakePrompter prompter;
        EventLoopWaiter wait;
        Dialer dialer(port, prompter, wait);
        dialer.Dial("0-03-1234-5678", ours, true);

        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].title, QStringLiteral("Communications Error"));
        QCOMPARE(prompter.messages[0].text, QStringLiteral("Device already opened"));
        QCOMPARE(modem.readFor(1, 200), QByteArray());

        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(5000));
        QCOMPARE(holder.exitCode(), 0);
    }
};

VELDA_REGISTER_TEST(DialerPtyTest)
#include "tst_dialerpty.moc"
