#pragma once
// The modem dialer: makes a Hayes-type modem on a serial port dial a number, so that the user
// can pick up the handset on the same line and talk. It opens the port for each dial, sets it
// to 2400 baud, no parity, 8 data bits and 1 stop bit, sends the dial command, and leads the
// user through message boxes: go on or cancel while the modem dials, then OK once the line
// is through. Every failure of the port ends the dial with a message. No widgets here.

#include <QByteArray>
#include <QString>
#include <functional>

class Prompter;
class SerialPort;
class Waiter;

class Dialer
{
public:
    // beginWait and endWait show the waiting pointer and take it back; they nest.
    Dialer(SerialPort &port, Prompter &prompter, Waiter &wait, std::function<void()> beginWait = {},
           std::function<void()> endWait = {});

    // Dials `dialText` on `portName` ("COM1".."COM4", empty when no port option is chosen),
    // by tone or by pulse. Every outcome is shown to the user. A request while a dial runs
    // is ignored.
    void Dial(const QByteArray &dialText, const QString &portName, bool tone);
    bool busy() const { return m_dialBusy; }

private:
    class Pointer;

    // Runs the dial up to its normal end (true) or its error exit (false, with the title and
    // text to show); `opened` tells whether the port has to be flushed and closed.
    bool dialOn(const QByteArray &dialText, const QString &portName, bool tone, bool &opened,
                QString &title, QString &text);
    // Opens the port at 2400 baud, no parity, 8 data bits, 1 stop bit.
    bool openPort(const QString &portName, bool &opened, QString &title, QString &text);
    // Waits until the dial command has left the send queue, up to five seconds.
    bool waitForDialSent(QString &title, QString &text);
    // The error bits of the port since the last test; false (with the message) when any.
    bool portTest(QString &title, QString &text);
    // Waits until the whole-second count of the clock has moved on by more than `seconds`.
    void pauseSeconds(int seconds);

    SerialPort &m_port;
    Prompter &m_prompter;
    Waiter &m_wait;
    std::function<void()> m_beginWait;
    std::function<void()> m_endWait;
    bool m_dialBusy = false;
    qint64 m_sendQueue = 0; // bytes waiting in the send queue at the last port test
};
