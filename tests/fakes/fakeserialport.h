#pragma once
#include "platform/services/serialport.h"

#include <QByteArrayList>
#include <QList>
#include <QStringList>
#include <deque>

// A scripted serial port. It records every call in `calls` ("open COM2 128 128",
// "settings COM2:2400,n,8,1", "write ATDT..\r", "read 127", "status", "flush", "close") and the
// written bytes in `written`. Results come from the public fields; `statuses` is consumed one
// per status() call and, once empty, `idleStatus` is returned. device() gives "/dev/fake-COM2".
class FakeSerialPort : public SerialPort
{
public:
    int open(const QString &portName, int receiveQueue, int sendQueue) override
    {
        calls.append(
            QStringLiteral("open %1 %2 %3").arg(portName).arg(receiveQueue).arg(sendQueue));
        if (openResult == Opened)
            isOpen = true;
        return openResult;
    }
    int setLineSettings(const LineSettings &s) override
    {
        settings = s;
        calls.append(QStringLiteral("settings %1:%2,%3,%4,%5")
                         .arg(s.port)
                         .arg(s.baudRate)
                         .arg(QLatin1Char(s.parity))
                         .arg(s.dataBits)
                         .arg(s.stopBits));
        return setLineSettingsResult;
    }
    qint64 write(const QByteArray &bytes) override
    {
        calls.append(QStringLiteral("write ") + QString::fromLatin1(bytes));
        written.append(bytes);
        return bytes.size();
    }
    QByteArray read(int maxBytes) override
    {
        calls.append(QStringLiteral("read %1").arg(maxBytes));
        const QByteArray chunk = incoming.left(maxBytes);
        incoming.remove(0, chunk.size());
        return chunk;
    }
    Status status() override
    {
        calls.append(QStringLiteral("status"));
        if (statuses.empty())
            return idleStatus;
        const Status s = statuses.front();
        statuses.pop_front();
        return s;
    }
    void flushSendQueue() override { calls.append(QStringLiteral("flush")); }
    void close() override
    {
        calls.append(QStringLiteral("close"));
        isOpen = false;
    }
    QString device(const QString &portName) const override
    {
        return QStringLiteral("/dev/fake-") + portName;
    }

    int openResult = Opened;
    int setLineSettingsResult = 0;
    std::deque<Status> statuses;
    Status idleStatus;
    QByteArray incoming;

    bool isOpen = false;
    LineSettings settings;
    QStringList calls;
    QByteArrayList written;
};
