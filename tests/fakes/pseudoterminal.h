#pragma once
// The master side of a pseudo-terminal; its slave plays the modem's serial line in the tests
// of the real serial port.

#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        m_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0 || ::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0)
            return;
        if (const char *name = ::ptsname(m_fd))
            m_slave = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Line settings asked on the master are those of the slave, without opening the slave a
    // second time (the port holds it exclusively).
    termios slaveSettings() const
    {
        termios t{};
        ::tcgetattr(m_fd, &t);
        return t;
    }
    bool ok() const { return m_fd >= 0 && !m_slave.isEmpty(); }
    QString slave() const { return m_slave; }

    // What the program sent, until `bytes` arrived or `ms` passed.
    QByteArray readFor(int bytes, int ms = 3000)
    {
        QByteArray got;
        QDeadlineTimer deadline(ms);
        while (got.size() < bytes && !deadline.hasExpired()) {
            char buf[256];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
            else
                QTest::qWait(5);
        }
        return got;
    }
    // The modem's answer.
    bool write(const QByteArray &b) { return ::write(m_fd, b.constData(), b.size()) == b.size(); }

    // A program folder in which `port` ("COM2") leads to the slave.
    bool linkAs(const QTemporaryDir &dir, const QString &port) const
    {
        return QFile::link(m_slave, dir.filePath(port));
    }

private:
    int m_fd = -1;
    QString m_slave;
};
