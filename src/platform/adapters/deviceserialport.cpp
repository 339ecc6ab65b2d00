#include "platform/adapters/deviceserialport.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

DeviceSerialPort::DeviceSerialPort(PortMap map)
    : m_map(std::move(map))
{}

DeviceSerialPort::~DeviceSerialPort()
{
    close();
}

int DeviceSerialPort::open(const QString &portName, int receiveQueue, int sendQueue)
{
    if (m_port.isOpen())
        return AlreadyOpen;
    const QString device = m_map.device(portName);
    if (device.isEmpty())
        return InvalidId;
    if (receiveQueue <= 0 || sendQueue <= 0)
        return QueuesNotAllocated;
    if (!QFileInfo::exists(device))
        return HardwareMissing;

    // Qt's lock file is named after the device it is given: through the link's target, so two
    // copies that reach one device by links of other names take the same lock. A link that
    // leads nowhere (or round in a loop) has no device.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return HardwareMissing;
    m_port.setPortName(target);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError e = m_port.error();
        m_port.clearError();
        return openFailure(device, e);
    }
    m_receiveQueue = receiveQueue;
    m_sendQueue = sendQueue;
    m_errors = 0;
    m_lineCounts.reset();
    noteLineErrors(); // what happened before we opened is not ours
    m_errors = 0;
    m_port.setReadBufferSize(receiveQueue);
    return Opened;
}

int DeviceSerialPort::setLineSettings(const LineSettings &s)
{
    if (!m_port.isOpen())
        return NotOpen;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (s.parity) {
    case 'n':
        break;
    case 'e':
        parity = QSerialPort::EvenParity;
        break;
    case 'o':
        parity = QSerialPort::OddParity;
        break;
    case 'm':
        parity = QSerialPort::MarkParity;
        break;
    case 's':
        parity = QSerialPort::SpaceParity;
        break;
    default:
        return BadDefaults;
    }
    const QSerialPort::StopBits stop = s.stopBits == 2    ? QSerialPort::TwoStop
                                       : s.stopBits == 15 ? QSerialPort::OneAndHalfStop
                                                          : QSerialPort::OneStop;
    if (s.dataBits < 5 || s.dataBits > 8)
        return BadByteSize;
    if (!m_port.setBaudRate(s.baudRate)) {
        m_port.clearError();
        return BadBaudRate;
    }
    const bool ok = m_port.setDataBits(QSerialPort::DataBits(s.dataBits)) &&
                    m_port.setParity(parity) && m_port.setStopBits(stop) &&
                    m_port.setFlowControl(m_hardwareFlow ? QSerialPort::HardwareControl
                                                         : QSerialPort::NoFlowControl);
    if (!ok) {
        m_port.clearError();
        return BadDefaults;
    }
    return 0;
}

qint64 DeviceSerialPort::write(const QByteArray &bytes)
{
    if (!m_port.isOpen())
        return NotOpen;
    const qint64 room = qMax<qint64>(0, m_sendQueue - m_port.bytesToWrite() - kernelSendQueue());
    QByteArray queued = bytes;
    if (queued.size() > room) {
        queued.truncate(room);
        m_errors |= SendQueueFull;
    }
    const qint64 n = queued.isEmpty() ? 0 : m_port.write(queued);
    if (n < 0)
        noteError();
    pump();
    return n;
}

QByteArray DeviceSerialPort::read(int maxBytes)
{
    if (!m_port.isOpen() || maxBytes <= 0)
        return {};
    pump();
    const QByteArray data = m_port.read(maxBytes);
    if (m_port.error() != QSerialPort::NoError)
        noteError();
    return data;
}

SerialPort::Status DeviceSerialPort::status()
{
    Status s;
    if (!m_port.isOpen())
        return s;
    pump();
    s.sendQueue = m_port.bytesToWrite() + kernelSendQueue();
    s.receiveQueue = m_port.bytesAvailable();
    noteLineErrors();
    s.errors = m_errors;
    m_errors = 0;
    return s;
}

void DeviceSerialPort::flushSendQueue()
{
    if (!m_port.isOpen())
        return;
    // Qt's own buffer goes with clear(); the device's queue with tcflush. A queue the device
    // reports empty is left alone: on a pseudo-terminal the flush also drops bytes already
    // on their way to the other side.
    if (m_port.bytesToWrite() > 0 || kernelSendQueue() > 0)
        m_port.clear(QSerialPort::Output);
    m_port.clearError();
}

void DeviceSerialPort::close()
{
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
    m_errors = 0;
}

QString DeviceSerialPort::device(const QString &portName) const
{
    return m_map.device(portName);
}

int DeviceSerialPort::openFailure(const QString &device, QSerialPort::SerialPortError error)
{
    const QByteArray path = QFile::encodeName(device);
    // A device this user may not use; Qt reports it alike with a lock another program holds.
    if (::access(path.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
        return AccessDenied;
    // Qt's lock file, or the exclusive mode of the terminal, held by another program.
    if (error == QSerialPort::PermissionError)
        return AlreadyOpen;
    if (error == QSerialPort::DeviceNotFoundError)
        return HardwareMissing;
    // Qt folds the other reasons together; the system tells them apart.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const int reason = fd < 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    switch (reason) {
    case EBUSY:
        return AlreadyOpen;
    case EACCES:
    case EPERM:
        return AccessDenied;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO: // a serial device node without its hardware
        return HardwareMissing;
    default:
        return NotOpen;
    }
}

void DeviceSerialPort::pump()
{
    // Without an event loop Qt moves bytes only inside its wait functions; a zero timeout
    // does what is possible now and returns.
    if (m_port.bytesToWrite() > 0)
        m_port.waitForBytesWritten(0);
    if (m_port.bytesAvailable() >= m_receiveQueue) {
        // The receive queue is full; bytes the device still holds would overflow it.
        int waiting = 0;
        if (::ioctl(int(m_port.handle()), FIONREAD, &waiting) == 0 && waiting > 0)
            m_errors |= ReceiveOverflow;
    } else {
        m_port.waitForReadyRead(0);
    }
    noteError();
}

qint64 DeviceSerialPort::kernelSendQueue() const
{
    int pending = 0;
    if (::ioctl(int(m_port.handle()), TIOCOUTQ, &pending) != 0)
        return 0;
    return pending;
}

void DeviceSerialPort::noteError()
{
    switch (m_port.error()) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
        break;
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        m_errors |= DeviceIo;
        break;
    case QSerialPort::UnsupportedOperationError:
        m_errors |= ModeNotSupported;
        break;
    default:
        m_errors |= DeviceIo;
        break;
    }
    m_port.clearError();
}

void DeviceSerialPort::noteLineErrors()
{
    // Real serial ports count framing, parity, overrun and break events; USB adapters and
    // pseudo-terminals have no such counts, and then there is nothing to report.
    serial_icounter_struct now{};
    if (::ioctl(int(m_port.handle()), TIOCGICOUNT, &now) != 0)
        return;
    const LineCounts counts{now.frame, now.parity, now.overrun + now.buf_overrun, now.brk};
    if (m_lineCounts) {
        if (counts.frame != m_lineCounts->frame)
            m_errors |= Framing;
        if (counts.parity != m_lineCounts->parity)
            m_errors |= Parity;
        if (counts.overrun != m_lineCounts->overrun)
            m_errors |= Overrun;
        if (counts.brk != m_lineCounts->brk)
            m_errors |= Break;
    }
    m_lineCounts = counts;
}
