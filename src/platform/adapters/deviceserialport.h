#pragma once
#include "platform/adapters/portmap.h"
#include "platform/services/serialport.h"

#include <QSerialPort>
#include <optional>

// A serial device through QSerialPort. The dialer polls without an event loop, so every
// call moves pending bytes between the device and Qt's buffers itself. Hardware flow
// control is on: without a modem answering on the clear-to-send line, a command stays in
// the send queue, which is how the dialer tells that no modem is there. Error bits: framing,
// parity, overrun and break from the port's counters where it keeps them, device I/O for a
// failing or vanished device, receive overflow and send queue full from the queue sizes.
class DeviceSerialPort : public SerialPort
{
public:
    explicit DeviceSerialPort(PortMap map = PortMap());
    ~DeviceSerialPort() override;

    int open(const QString &portName, int receiveQueue, int sendQueue) override;
    int setLineSettings(const LineSettings &settings) override;
    qint64 write(const QByteArray &bytes) override;
    QByteArray read(int maxBytes) override;
    Status status() override;
    void flushSendQueue() override;
    void close() override;
    QString device(const QString &portName) const override;

    // Whether the flow control follows the clear-to-send line; off for devices without it.
    void setHardwareFlowControl(bool on) { m_hardwareFlow = on; }

private:
    // The open result for a device Qt could not open.
    static int openFailure(const QString &device, QSerialPort::SerialPortError error);
    void pump();
    qint64 kernelSendQueue() const;
    void noteError();
    void noteLineErrors();

    struct LineCounts
    {
        int frame = 0;
        int parity = 0;
        int overrun = 0;
        int brk = 0;
    };

    PortMap m_map;
    QSerialPort m_port;
    int m_receiveQueue = 0;
    int m_sendQueue = 0;
    unsigned m_errors = 0;
    bool m_hardwareFlow = true;
    std::optional<LineCounts> m_lineCounts;
};
