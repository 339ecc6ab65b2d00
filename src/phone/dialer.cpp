#include "phone/dialer.h"

#include "base/cp932.h"
#include "platform/services/prompter.h"
#include "platform/services/serialport.h"
#include "platform/services/waiter.h"

#include <QScopeGuard>
#include <utility>

namespace {
const QString commTitle = QStringLiteral("Communications Error");
const QString dialTitle = QStringLiteral("ダイアル中です");
constexpr int queueSize = 128;
constexpr int readSize = 127;
// How often the send queue is looked at while the dial command leaves it.
constexpr int pollMs = 20;
constexpr int sendTimeoutSeconds = 5;
// How long "OK" is given to reach the modem before the send queue is thrown away.
constexpr int drainMs = 1000;

qint64 wholeSecond(qint64 ms)
{
    return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

QString openFailureText(int code)
{
    switch (code) {
    case SerialPort::InvalidId:
        return QStringLiteral("Invalid or unsupported ID");
    case SerialPort::BadBaudRate:
        return QStringLiteral("Unsupported baud rate");
    case SerialPort::BadByteSize:
        return QStringLiteral("Invalid byte size");
    case SerialPort::BadDefaults:
        return QStringLiteral("Error in default parameters");
    case SerialPort::HardwareMissing:
        return QStringLiteral("Hardware not present");
    case SerialPort::QueuesNotAllocated:
        return QStringLiteral("Unable to allocate queues");
    case SerialPort::AlreadyOpen:
        return QStringLiteral("Device already opened");
    case SerialPort::NotOpen:
    default:
        return QStringLiteral("Device not open");
    }
}

// In the order they are tested: when several bits are set, the last one's text is shown.
struct BitText
{
    unsigned bit;
    const char *text;
};
const BitText bitTexts[] = {
    {SerialPort::Break, "Break condition detected"},
    {SerialPort::ClearToSendTimeout, "Clear-to-send timeout"},
    {SerialPort::DataSetReadyTimeout, "Data-set-ready timeout"},
    {SerialPort::ParallelNotSelected, "Parallel device is not selected"},
    {SerialPort::Framing, "Framing error detected"},
    {SerialPort::DeviceIo,
     "Device I/O error occurred\rattempting to communicate with parallel device"},
    {SerialPort::ModeNotSupported, "Requested mode is not supported"},
    {SerialPort::OutOfPaper, "Out of paper on parallel device"},
    {SerialPort::Overrun, "Overrun error detected"},
    {SerialPort::ParallelTimeout, "Timeout attempting to communicate with\rparallel device"},
    {SerialPort::LineSignalTimeout, "Receive-line-signal-detect timeout"},
    {SerialPort::ReceiveOverflow, "Receive buffer overflow"},
    {SerialPort::Parity, "Parity error detected"},
    {SerialPort::SendQueueFull, "Transmit buffer full"},
};
} // namespace

// The waiting pointer of one dial; it goes back to normal before an error message.
class Dialer::Pointer
{
public:
    explicit Pointer(const Dialer &d)
        : m_d(d)
    {
        if (m_d.m_beginWait)
            m_d.m_beginWait();
    }
    ~Pointer() { release(); }
    Pointer(const Pointer &) = delete;
    Pointer &operator=(const Pointer &) = delete;
    void release()
    {
        if (std::exchange(m_active, false) && m_d.m_endWait)
            m_d.m_endWait();
    }

private:
    const Dialer &m_d;
    bool m_active = true;
};

Dialer::Dialer(SerialPort &port, Prompter &prompter, Waiter &wait, std::function<void()> beginWait,
               std::function<void()> endWait)
    : m_port(port)
    , m_prompter(prompter)
    , m_wait(wait)
    , m_beginWait(std::move(beginWait))
    , m_endWait(std::move(endWait))
{}

void Dialer::Dial(const QByteArray &dialText, const QString &portName, bool tone)
{
    if (m_dialBusy)
        return;
    m_dialBusy = true;
    const auto idle = qScopeGuard([this] { m_dialBusy = false; });
    // Refused before anything is opened or sent.
    if (portName.isEmpty()) {
        m_prompter.refuse(
            QStringLiteral("通信ポートの確認"),
            QStringLiteral("モデムをつなぐ通信ポートが選ばれていません。\n"
                           "電話帳の「通信ポート」で COM1 から COM4 の"
                           "どれかを選んでください\n(設定ファイル velda.ini の TELcom)。"));
        return;
    }
    // A line end inside the number would end the dial command early and send the rest to
    // the modem as a command of its own.
    if (dialText.contains('\r') || dialText.contains('\n')) {
        m_prompter.refuse(QStringLiteral("電話番号の確認"),
                          QStringLiteral("電話番号に改行が含まれています。\n"
                                         "改行を取り除いてからダイアルしてください。"));
        return;
    }

    Pointer pointer(*this);
    bool opened = false;
    QString title;
    QString text;
    const bool ok = dialOn(dialText, portName, tone, opened, title, text);
    if (!ok) {
        pointer.release();
        m_prompter.message(
            {title, text, Prompter::Buttons::Ok, Prompter::Icon::Stop, Prompter::Answer::Ok});
    }
    if (opened) {
        m_port.flushSendQueue();
        m_port.close();
    }
}

bool Dialer::dialOn(const QByteArray &dialText, const QString &portName, bool tone, bool &opened,
                    QString &title, QString &text)
{
    if (!openPort(portName, opened, title, text))
        return false;
    // The modem needs a moment after the line settings change.
    pauseSeconds(1);

    m_port.write((tone ? QByteArrayLiteral("ATDT") : QByteArrayLiteral("ATDP")) + dialText + '\r');
    if (!portTest(title, text))
        return false;

    const Prompter::Answer answer = m_prompter.message(
        {dialTitle,
         cp932::toUnicode(dialText) +
             QStringLiteral(" に電話しています\r\"はい\"で継続，\"いいえ\"を押すと中断します"),
         Prompter::Buttons::YesNo, Prompter::Icon::Question, Prompter::Answer::No});
    if (answer != Prompter::Answer::Yes) {
        m_port.write(QByteArrayLiteral("+++\r"));
        if (!portTest(title, text))
            return false;
        title = dialTitle;
        text = QStringLiteral("ダイアルを中止しました");
        return false;
    }
    if (!waitForDialSent(title, text))
        return false;

    m_prompter.message({dialTitle, QStringLiteral("回線が通じたらＯＫを押してください"),
                        Prompter::Buttons::Ok, Prompter::Icon::Exclamation, Prompter::Answer::Ok});
    m_port.write(QByteArrayLiteral("OK\r"));
    if (!portTest(title, text))
        return false;
    // Throwing the send queue away at once would drop "OK" before the modem saw it (at 2400
    // baud it takes a few milliseconds to leave).
    const qint64 drainUntil = m_wait.elapsedMs() + drainMs;
    while (m_sendQueue > 0 && m_wait.elapsedMs() < drainUntil) {
        m_wait.pause(pollMs);
        m_sendQueue = m_port.status().sendQueue;
    }
    return true;
}

bool Dialer::openPort(const QString &portName, bool &opened, QString &title, QString &text)
{
    const int id = m_port.open(portName, queueSize, queueSize);
    if (id < 0) {
        title = commTitle;
        if (id == SerialPort::AccessDenied) {
            const QString device = m_port.device(portName);
            text = QStringLiteral("No permission to use %1 (%2)\r"
                                  "The user needs read and write access to %1\r"
                                  "(on Debian: membership of the group dialout)")
                       .arg(device, portName);
        } else {
            text = openFailureText(id);
        }
        return false;
    }
    opened = true;

    const std::optional<LineSettings> settings =
        SerialPort::parseLineSettings(portName + QStringLiteral(":2400,n,8,1"));
    if (!settings) {
        title = commTitle;
        text = QStringLiteral("BuildComDCB error detected");
        return false;
    }
    if (m_port.setLineSettings(*settings) < 0) {
        title = commTitle;
        text = QStringLiteral("Setcomstate error detected");
        return false;
    }
    return true;
}

bool Dialer::waitForDialSent(QString &title, QString &text)
{
    // A modem that is off or missing never takes the dial command (no clear-to-send).
    const qint64 t0 = wholeSecond(m_wait.elapsedMs());
    while (m_sendQueue > 0) {
        m_port.read(readSize);
        if (wholeSecond(m_wait.elapsedMs()) - t0 >= sendTimeoutSeconds) {
            title = dialTitle;
            text = QStringLiteral("モデムがつながっていません。");
            return false;
        }
        m_sendQueue = m_port.status().sendQueue;
        if (m_sendQueue > 0)
            m_wait.pause(pollMs);
    }
    return true;
}

bool Dialer::portTest(QString &title, QString &text)
{
    const SerialPort::Status s = m_port.status();
    m_sendQueue = s.sendQueue;
    if (s.errors == 0)
        return true;
    for (const BitText &b : bitTexts) {
        if (s.errors & b.bit)
            text = QString::fromLatin1(b.text);
    }
    // Bits outside the table still fail the test, with the text of none of them.
    if (text.isEmpty())
        text = QStringLiteral("Device I/O error occurred");
    title = commTitle;
    return false;
}

void Dialer::pauseSeconds(int seconds)
{
    const qint64 t0 = wholeSecond(m_wait.elapsedMs());
    for (;;) {
        const qint64 now = m_wait.elapsedMs();
        if (wholeSecond(now) - t0 > seconds)
            return;
        // Sleep to the next tick of the whole-second count.
        m_wait.pause(int((wholeSecond(now) + 1) * 1000 - now));
    }
}
