#pragma once
// One serial port, in the terms the modem dialer works in: open by its name "COM1".."COM4"
// with queue sizes, line settings, write, read what arrived, the error bits and the bytes
// still waiting in the send queue, discard the send queue, close.

#include <QByteArray>
#include <QString>
#include <optional>

struct LineSettings
{
    QString port; // "COM1"
    int baudRate = 0;
    char parity = 'n'; // n, e, o, m, s
    int dataBits = 8;
    int stopBits = 1; // 1 or 2; 15 stands for 1.5
};

class SerialPort
{
public:
    // Results of open(); 0 is success.
    enum OpenResult : int
    {
        Opened = 0,
        InvalidId = -1,
        AlreadyOpen = -2,
        NotOpen = -3,
        QueuesNotAllocated = -4,
        BadDefaults = -5,
        HardwareMissing = -10,
        BadByteSize = -11,
        BadBaudRate = -12,
        // Not one of the classic codes: the device is there, but this user may not read and
        // write it.
        AccessDenied = -20,
    };

    // Error bits of status(); several may be set at once.
    enum ErrorBit : unsigned
    {
        ReceiveOverflow = 0x0001,
        Overrun = 0x0002,
        Parity = 0x0004,
        Framing = 0x0008,
        Break = 0x0010,
        ClearToSendTimeout = 0x0020,
        DataSetReadyTimeout = 0x0040,
        LineSignalTimeout = 0x0080,
        SendQueueFull = 0x0100,
        ParallelTimeout = 0x0200,
        DeviceIo = 0x0400,
        ParallelNotSelected = 0x0800,
        OutOfPaper = 0x1000,
        ModeNotSupported = 0x8000,
    };

    struct Status
    {
        unsigned errors = 0;     // ErrorBit values
        qint64 sendQueue = 0;    // bytes not yet sent
        qint64 receiveQueue = 0; // bytes arrived and not yet read
    };

    virtual ~SerialPort() = default;

    // Opens the port; an OpenResult. Opening an open port gives AlreadyOpen, and so does a
    // port that another program holds.
    virtual int open(const QString &portName, int receiveQueue, int sendQueue) = 0;
    // Applies the settings to the open port; negative on failure.
    virtual int setLineSettings(const LineSettings &settings) = 0;
    // Queues the bytes for sending; the number queued, negative on failure. What does not fit
    // into the send queue is dropped and SendQueueFull is reported.
    virtual qint64 write(const QByteArray &bytes) = 0;
    // Up to maxBytes of what has arrived.
    virtual QByteArray read(int maxBytes) = 0;
    // The errors since the last call (reading them clears them) and the queue counts.
    virtual Status status() = 0;
    // Throws away what waits in the send queue.
    virtual void flushSendQueue() = 0;
    virtual void close() = 0;
    // The device that stands for the port, for messages about it ("/dev/ttyS1").
    virtual QString device(const QString &portName) const = 0;

    // "COM1:2400,n,8,1" (the colon optional, blanks allowed): port, baud rate, parity, data
    // bits, stop bits; nothing when the text is not valid.
    static std::optional<LineSettings> parseLineSettings(const QString &text);
};
