/*
 * Tests the serial port from the text of its settings down to the bytes on the line. Settings are
 * parsed by SerialPort, port names are resolved to devices by PortMap, and DeviceSerialPort opens
 * the result. A temporary folder plays the program folder, and a link in it named after a COM port
 * leads that port to a chosen device. For real traffic the device is the slave side of a
 * pseudo-terminal, whose other side the test reads and writes like a modem, so no serial hardware
 * is needed.
 */
#include "platform/services/serialport.h"
#include "fakes/pseudoterminal.h"
#include "platform/adapters/deviceserialport.h"
#include "platform/adapters/portmap.h"
#include "tests.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace {
// A program folder whose COM2 leads to the device.
bool linkPort(const QTemporaryDir &dir, const QString &port, const QString &device)
{
    // The link is created even if the device does not exist, which several tests rely on. It fails
    // if the folder already holds an entry of that name.
    return QFile::link(device, dir.filePath(port));
}
} // namespace

void SerialPortTest::lineSettings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("baud");
    QTest::addColumn<char>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");

    QTest::newRow("dialer's settings")
        << "COM2:2400,n,8,1" << true << "COM2" << 2400 << 'n' << 8 << 1;
    // Blanks may stand in for the colon and follow the commas; the port name comes back in upper
    // case and the parity letter in lower case.
    QTest::newRow("without colon, blanks")
        << "com1 9600, E, 7, 2" << true << "COM1" << 9600 << 'e' << 7 << 2;
    // One and a half stop bits are reported as the whole number 15, while 1 and 2 are reported as
    // they are.
    QTest::newRow("one and a half")
        << "COM3:1200,o,5,1.5" << true << "COM3" << 1200 << 'o' << 5 << 15;
    // From here on the rows must be refused. Only the refusal is checked, so the remaining cells
    // are fillers.
    QTest::newRow("odd rate") << "COM1:2401,n,8,1" << false << "" << 0 << 'n' << 0 << 0;
    QTest::newRow("bad parity") << "COM1:2400,x,8,1" << false << "" << 0 << 'n' << 0 << 0;
    QTest::newRow("nine data bits") << "COM1:2400,n,9,1" << false << "" << 0 << 'n' << 0 << 0;
    // The stop bits depend on the data bits: 1.5 is accepted with 5 data bits above but not with
    // 8, and 2 is accepted with 7 but not with 5.
    QTest::newRow("1.5 with 8 bits") << "COM1:2400,n,8,1.5" << false << "" << 0 << 'n' << 0 << 0;
    QTest::newRow("2 with 5 bits") << "COM1:2400,n,5,2" << false << "" << 0 << 'n' << 0 << 0;
    QTest::newRow("missing field") << "COM1:2400,n,8" << false << "" << 0 << 'n' << 0 << 0;
    QTest::newRow("no port") << "2400,n,8,1" << false << "" << 0 << 'n' << 0 << 0;
}

void SerialPortTest::lineSettings()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<LineSettings> s = SerialPort::parseLineSettings(text);
    QCOMPARE(s.has_value(), valid);
    // A refused text leaves the optional empty, so it must not be dereferenced below.
    if (!valid)
        return;
    QFETCH(QString, port);
    QFETCH(int, baud);
    QFETCH(char, parity);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QCOMPARE(s->port, port);
    QCOMPARE(s->baudRate, baud);
    QCOMPARE(s->parity, parity);
    QCOMPARE(s->dataBits, dataBits);
    QCOMPARE(s->stopBits, stopBits);
}

void SerialPortTest::portMap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device"); // "<folder>/" stands for the override folder

    // Only COM2 is linked in this test, so COM1, COM3 and COM4 show the devices used when the
    // folder has no link.
    QTest::newRow("COM1") << "COM1"
                          << "/dev/ttyS0";
    QTest::newRow("COM2 linked") << "COM2"
                                 << "<folder>/COM2";
    QTest::newRow("com2 lower case") << "com2"
                                     << "<folder>/COM2";
    QTest::newRow("COM3") << "COM3"
                          << "/dev/ttyUSB0";
    QTest::newRow("COM4") << "COM4"
                          << "/dev/ttyACM0";
    // A name with neither a link nor a built-in device gives an empty string.
    QTest::newRow("COM5") << "COM5"
                          << "";
    QTest::newRow("COM0") << "COM0"
                          << "";
    // The name is used to look for a link in the folder, so one that could lead out of it must
    // give no device.
    QTest::newRow("a path") << "../COM1"
                            << "";
    QTest::newRow("empty") << ""
                           << "";
}

void SerialPortTest::portMap()
{
    QFETCH(QString, name);
    QFETCH(QString, device);
    QTemporaryDir dir;
    // A dangling link counts as well: the device may be plugged in later.
    QVERIFY(linkPort(dir, "COM2", "/dev/nonexistent-modem"));
    // The folder gets a new name on every run, so the table holds a placeholder that is filled in
    // here.
    device.replace("<folder>/", dir.path() + '/');
    QCOMPARE(PortMap(dir.path()).device(name), device);
}

void SerialPortTest::openErrors()
{
    QTemporaryDir dir;
    QVERIFY(linkPort(dir, "COM1", dir.filePath("no-such-device")));
    DeviceSerialPort port{PortMap(dir.path())};
    // COM7 has no device at all, whereas COM1 below has one that does not exist; the two cases
    // give different errors.
    QCOMPARE(port.open("COM7", 128, 128), int(SerialPort::InvalidId));
    QCOMPARE(port.open("COM1", 128, 128), int(SerialPort::HardwareMissing));
    // The device is still missing here, yet the empty receive or send queue is what gets reported,
    // so the sizes are checked before the device is opened.
    QCOMPARE(port.open("COM1", 0, 128), int(SerialPort::QueuesNotAllocated));
    // Nothing is open: the other calls do nothing and report the port as not open.
    QCOMPARE(port.write("AT\r"), qint64(SerialPort::NotOpen));
    QCOMPARE(port.setLineSettings(*SerialPort::parseLineSettings("COM1:2400,n,8,1")),
             int(SerialPort::NotOpen));
    QCOMPARE(port.status().sendQueue, 0);
    port.flushSendQueue();
    port.close();
}

// Goes through a whole session in order: open, set the line, send, receive, overfill the send
// queue, close and open again.
void SerialPortTest::talksToPseudoTerminal()
{
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    QTemporaryDir dir;
    QVERIFY(linkPort(dir, "COM2", pty.slave()));

    DeviceSerialPort port{PortMap(dir.path())};
    // A pseudo-terminal has no clear-to-send line.
    port.setHardwareFlowControl(false);
    QCOMPARE(port.open("COM2", 128, 128), int(SerialPort::Opened));
    // The refused second open must leave the first one working, as the calls after it show.
    QCOMPARE(port.open("COM2", 128, 128), int(SerialPort::AlreadyOpen));
    QCOMPARE(port.setLineSettings(*SerialPort::parseLineSettings("COM2:2400,n,8,1")), 0);

    // The slave's line settings are what the dialer asked for.
    const termios t = pty.slaveSettings();
    QCOMPARE(::cfgetospeed(&t), speed_t(B2400));
    // CSIZE masks the bits for the character size. Eight data bits, no parity and one stop bit
    // correspond to CS8 with PARENB and CSTOPB both clear.
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QVERIFY(!(t.c_cflag & PARENB));
    QVERIFY(!(t.c_cflag & CSTOPB));

    const QByteArray command = "ATDT0-03-1234-5678\r";
    QCOMPARE(port.write(command), qint64(command.size()));
    // Polled like the dialer does: the queue empties without an event loop.
    QDeadlineTimer deadline(3000);
    SerialPort::Status s = port.status();
    // The deadline keeps a queue that never empties from hanging the test; the comparison after
    // the loop then fails instead.
    while (s.sendQueue > 0 && !deadline.hasExpired())
        s = port.status();
    QCOMPARE(s.sendQueue, 0);
    QCOMPARE(s.errors, 0u);
    QCOMPARE(pty.readFor(command.size()), command);

    QVERIFY(pty.write("OK\r\n"));
    QByteArray got;
    deadline.setRemainingTime(3000);
    // The reply may come in pieces, so they are collected until all 4 bytes of "OK" and its line
    // end are there.
    while (got.size() < 4 && !deadline.hasExpired())
        got += port.read(127);
    QCOMPARE(got, QByteArray("OK\r\n"));

    // More than the send queue holds: the rest is dropped and reported.
    QCOMPARE(port.write(QByteArray(200, 'x')), qint64(128));
    // The queue was empty, so of the 200 bytes 128 fit and 72 are lost.
    QCOMPARE(port.status().errors & SerialPort::SendQueueFull, unsigned(SerialPort::SendQueueFull));
    // Reading the errors cleared them.
    QCOMPARE(port.status().errors, 0u);
    port.flushSendQueue();
    port.close();

    // Closed, the port opens again.
    QCOMPARE(port.open("COM2", 128, 128), int(SerialPort::Opened));
    port.close();
}

// Two port objects on the same device stand in for two programs: the second is refused while the
// first is open and gets in once the first has closed.
void SerialPortTest::portHeldElsewhereIsAlreadyOpen()
{
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    QTemporaryDir dir;
    QVERIFY(linkPort(dir, "COM3", pty.slave()));

    DeviceSerialPort first{PortMap(dir.path())};
    DeviceSerialPort second{PortMap(dir.path())};
    QCOMPARE(first.open("COM3", 128, 128), int(SerialPort::Opened));
    QCOMPARE(second.open("COM3", 128, 128), int(SerialPort::AlreadyOpen));
    first.close();
    QCOMPARE(second.open("COM3", 128, 128), int(SerialPort::Opened));
}

void SerialPortTest::waitsForClearToSendByDefault()
{
    // On a real line without a modem the command then stays queued, which the dialer takes
    // for a missing modem. A pseudo-terminal has no such line, so the setting is checked.
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    QTemporaryDir dir;
    QVERIFY(linkPort(dir, "COM4", pty.slave()));
    DeviceSerialPort port{PortMap(dir.path())};
    QCOMPARE(port.open("COM4", 128, 128), int(SerialPort::Opened));
    QCOMPARE(port.setLineSettings(*SerialPort::parseLineSettings("COM4:2400,n,8,1")), 0);
    const termios t = pty.slaveSettings();
    // Unlike in talksToPseudoTerminal, setHardwareFlowControl is not called here, so the flag must
    // come from the default.
    QVERIFY(t.c_cflag & CRTSCTS);
}

void SerialPortTest::exclusiveWhileOpen()
{
    // Programs that do not use Qt's lock file still find the device busy while we hold it.
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    QTemporaryDir dir;
    QVERIFY(pty.linkAs(dir, "COM1"));
    DeviceSerialPort port{PortMap(dir.path())};
    QCOMPARE(port.open("COM1", 128, 128), int(SerialPort::Opened));
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test program.
    const int fd = ::open(QFile::encodeName(pty.slave()).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        QCOMPARE(errno, EBUSY);
    } else {
        // Only the superuser gets past the exclusive mode; it can ask for it.
        int exclusive = 0;
        // As the open succeeded, ask the terminal itself whether exclusive mode is set.
        QCOMPARE(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
        ::close(fd);
        QVERIFY(exclusive != 0);
    }
}

// A plain file without any permissions is enough here, since opening it fails before it matters
// whether it is a terminal.
void SerialPortTest::noAccessIsAccessDenied()
{
    if (::geteuid() == 0)
        QSKIP("the superuser may open any device");
    QTemporaryDir dir;
    QFile device(dir.filePath("ttyLocked"));
    QVERIFY(device.open(QIODevice::WriteOnly));
    device.close();
    QVERIFY(::chmod(QFile::encodeName(device.fileName()).constData(), 0) == 0);
    QVERIFY(linkPort(dir, "COM2", device.fileName()));
    DeviceSerialPort port{PortMap(dir.path())};
    QCOMPARE(port.open("COM2", 128, 128), int(SerialPort::AccessDenied));
    // The port reports the link in the program folder, not the file it leads to.
    QCOMPARE(port.device("COM2"), dir.filePath("COM2"));
}
