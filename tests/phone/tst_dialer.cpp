/*
 * Runs the dialer on a scripted port, prompter and clock, and compares the calls that reach the
 * port with the messages the user sees. A dial opens the port, sets the line, lets it settle,
 * sends the command, tests for errors and asks whether to go on. Yes leads to the confirmation and
 * "OK", No to "+++", and after a successful open the endings tested here flush and then close the
 * port. Dial returns when the dial is over, so results are read right after it, while the state
 * during a box or a pause has to be caught by hooks.
 */
#include "fakes/fakeprompter.h"
#include "fakes/fakeserialport.h"
#include "fakes/fakewaiter.h"
#include "fakes/testsuite.h"
#include "phone/dialer.h"

#include <QTest>

// Lets an Answer be a column of test data, as errorBits uses it. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Prompter::Answer)

namespace {

using Answer = Prompter::Answer;
using Icon = Prompter::Icon;
using Buttons = Prompter::Buttons;

const QString dialTitle = QStringLiteral("ダイアル中です");
const QString commTitle = QStringLiteral("Communications Error");
// The dialled text goes in front of this tail unchanged. A carriage return separates the lines of
// a message.
const QString questionTail =
    QStringLiteral(" に電話しています\r\"はい\"で継続，\"いいえ\"を押すと中断します");
const QString lineThrough = QStringLiteral("回線が通じたらＯＫを押してください");

// A dialer on a scripted port, a prompter and a clock that takes no time; the waiting pointer
// is counted. Each pause is noted among the port's calls, so the calls show when it waited.
struct Fixture
{
    // The hook writes into the port's own list, so pauses and port calls share one order. A test
    // that sets its own duringPause replaces this one and loses the notes unless it adds them
    // itself.
    Fixture()
    {
        wait.duringPause = [this] {
            port.calls.append(QStringLiteral("pause"));
        };
    }
    FakeSerialPort port;
    FakePrompter prompter;
    FakeWaiter wait;
    int pointerDepth = 0;
    int pointerShown = 0;
    // The dialer is declared last because it works on the members above: they exist before it and
    // are destroyed after it. The two functions stand for the start and the end of the waiting
    // pointer, so a depth of 0 after a dial means that each start had its end.
    Dialer dialer{port, prompter, wait,
                  [this] {
                      ++pointerDepth;
                      ++pointerShown;
                  },
                  [this] {
                      --pointerDepth;
                  }};

    // The calls with the pauses of the settling time folded into one.
    QStringList calls() const
    {
        // How many pauses the settling takes depends on their length, which the tests leave open.
        // Folding a run into one entry keeps the expected lists independent of it.
        QStringList out;
        for (const QString &c : port.calls) {
            if (c == QLatin1String("pause") && !out.isEmpty() && out.last() == c)
                continue;
            out.append(c);
        }
        return out;
    }
    // Runs `f` while the next message box is open, then `g` while the one after it is.
    void whileOpen(std::function<void()> f, std::function<void()> g = {})
    {
        // The closure keeps copies of f and g because it runs after whileOpen has returned.
        // Variables that the two capture by reference must live until Dial is over.
        prompter.whileMessageOpen = [this, f, g] {
            f();
            if (g)
                prompter.whileMessageOpen = g;
        };
    }
};

// Builds the answer to one status query: the bytes still to be sent and the error bits.
SerialPort::Status queued(qint64 bytes, unsigned errors = 0)
{
    SerialPort::Status s;
    s.sendQueue = bytes;
    s.errors = errors;
    return s;
}

} // namespace

// Each test makes its own Fixture, and the slots ending in _data supply the rows for the slot of
// the same name.
class DialerTest : public QObject
{
    Q_OBJECT
private slots:
    // Tone dialling is sent as ATDT and pulse dialling as ATDP. The number follows as it was
    // given, hyphens included, and a carriage return ends the command. An empty number is no
    // reason to refuse and sends the bare prefix.
    void dialsAndConfirms_data()
    {
        QTest::addColumn<QString>("portName");
        QTest::addColumn<bool>("tone");
        QTest::addColumn<QByteArray>("dialText");
        QTest::addColumn<QByteArray>("command");

        QTest::newRow("COM2, tone")
            << "COM2" << true << QByteArray("0-03-1234-5678") << QByteArray("ATDT0-03-1234-5678\r");
        QTest::newRow("COM3, pulse")
            << "COM3" << false << QByteArray("03-1234-5678") << QByteArray("ATDP03-1234-5678\r");
        QTest::newRow("empty number") << "COM1" << true << QByteArray() << QByteArray("ATDT\r");
    }
    void dialsAndConfirms()
    {
        QFETCH(QString, portName);
        QFETCH(bool, tone);
        QFETCH(QByteArray, dialText);
        QFETCH(QByteArray, command);

        Fixture f;
        // The answers are used in the order of the boxes: Yes to the question, Ok to the
        // confirmation.
        f.prompter.answers = {Answer::Yes, Answer::Ok};
        // The start value -1 cannot come from a box, so the checks below also fail when a box was
        // never opened.
        int depthAtQuestion = -1;
        qsizetype writtenAtConfirmation = -1;
        f.whileOpen([&] { depthAtQuestion = f.pointerDepth; },
                    [&] { writtenAtConfirmation = f.port.written.size(); });
        f.dialer.Dial(dialText, portName, tone);

        const QString settings = "settings " + portName + ":2400,n,8,1";
        // One status query follows each command. With nothing left in the send queue that single
        // query settles both the errors and the wait, so no further pause appears after the
        // settling time.
        QCOMPARE(f.calls(), QStringList({"open " + portName + " 128 128", settings, "pause",
                                         "write " + QString::fromLatin1(command), "status",
                                         "write OK\r", "status", "flush", "close"}));
        QCOMPARE(f.port.written.first(), command);
        // Settling time after the line settings: more than one tick of the second count.
        QVERIFY(f.wait.now > 1000 && f.wait.now <= 2000);

        QCOMPARE(f.prompter.messages.size(), 2);
        const Prompter::Message &q = f.prompter.messages[0];
        QCOMPARE(q.title, dialTitle);
        QCOMPARE(q.text, QString::fromLatin1(dialText) + questionTail);
        QCOMPARE(q.buttons, Buttons::YesNo);
        QCOMPARE(q.icon, Icon::Question);
        // With No as the default, a bare Enter breaks the call off instead of going on.
        QCOMPARE(q.defaultAnswer, Answer::No);
        const Prompter::Message &ok = f.prompter.messages[1];
        QCOMPARE(ok.title, dialTitle);
        QCOMPARE(ok.text, lineThrough);
        QCOMPARE(ok.buttons, Buttons::Ok);
        QCOMPARE(ok.icon, Icon::Exclamation);
        // "OK" goes to the modem only once the user has confirmed.
        QCOMPARE(writtenAtConfirmation, 1);

        // The question stands under the waiting pointer, unlike the failure messages, which come
        // after the pointer is back to normal. The pointer is turned on once for the whole dial.
        QCOMPARE(depthAtQuestion, 1);
        QCOMPARE(f.pointerShown, 1);
        QCOMPARE(f.pointerDepth, 0);
        QVERIFY(!f.dialer.busy());
        QVERIFY(!f.port.isOpen);
    }

    // After No the modem gets "+++" and no "OK". The escape is followed by a status query like any
    // other command, and the port is then flushed and closed.
    void cancelSendsEscape()
    {
        Fixture f;
        f.prompter.answers = {Answer::No};
        bool openAtMessage = false;
        int depthAtMessage = -1;
        // The first box is the question and needs no check here, so its hook does nothing. The
        // second one records the state behind the message about the broken-off call.
        f.whileOpen([] {},
                    [&] {
                        openAtMessage = f.port.isOpen;
                        depthAtMessage = f.pointerDepth;
                    });
        f.dialer.Dial("0-03-1234-5678", "COM2", true);

        QCOMPARE(f.calls(), QStringList({"open COM2 128 128", "settings COM2:2400,n,8,1", "pause",
                                         "write ATDT0-03-1234-5678\r", "status", "write +++\r",
                                         "status", "flush", "close"}));
        QCOMPARE(f.prompter.messages.size(), 2);
        const Prompter::Message &m = f.prompter.messages[1];
        QCOMPARE(m.title, dialTitle);
        QCOMPARE(m.text, QStringLiteral("ダイアルを中止しました"));
        QCOMPARE(m.icon, Icon::Stop);
        QCOMPARE(m.buttons, Buttons::Ok);
        // The message comes with the normal pointer, before the port is let go.
        QVERIFY(openAtMessage);
        QCOMPARE(depthAtMessage, 0);
        QVERIFY(!f.dialer.busy());
    }

    // Each result code of the open call has its own text. The refused access is the longest: it
    // names the device and the port and tells the user what right is needed, in three lines.
    void openFailures_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");

        QTest::newRow("-1") << int(SerialPort::InvalidId) << "Invalid or unsupported ID";
        QTest::newRow("-12") << int(SerialPort::BadBaudRate) << "Unsupported baud rate";
        QTest::newRow("-11") << int(SerialPort::BadByteSize) << "Invalid byte size";
        QTest::newRow("-5") << int(SerialPort::BadDefaults) << "Error in default parameters";
        QTest::newRow("-10") << int(SerialPort::HardwareMissing) << "Hardware not present";
        QTest::newRow("-4") << int(SerialPort::QueuesNotAllocated) << "Unable to allocate queues";
        QTest::newRow("-3") << int(SerialPort::NotOpen) << "Device not open";
        QTest::newRow("-2") << int(SerialPort::AlreadyOpen) << "Device already opened";
        QTest::newRow("no access") << int(SerialPort::AccessDenied)
                                   << "No permission to use /dev/fake-COM2 (COM2)\r"
                                      "The user needs read and write access to /dev/fake-COM2\r"
                                      "(on Debian: membership of the group dialout)";
    }
    void openFailures()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        Fixture f;
        // The scripted result makes the very first call fail, so no later step may leave a trace
        // in the list of calls.
        f.port.openResult = code;
        int depthAtMessage = -1;
        f.whileOpen([&] { depthAtMessage = f.pointerDepth; });
        f.dialer.Dial("0-03-1234-5678", "COM2", true);

        // Nothing was opened, so nothing is flushed or closed.
        QCOMPARE(f.calls(), QStringList({"open COM2 128 128"}));
        QCOMPARE(f.prompter.messages.size(), 1);
        const Prompter::Message &m = f.prompter.messages[0];
        QCOMPARE(m.title, commTitle);
        QCOMPARE(m.text, text);
        QCOMPARE(m.icon, Icon::Stop);
        QCOMPARE(m.buttons, Buttons::Ok);
        QCOMPARE(depthAtMessage, 0);
        // The pointer had been turned on before the open was tried, and the depth of 0 at the
        // message shows that it was taken back before the box appeared.
        QCOMPARE(f.pointerShown, 1);
        QVERIFY(!f.dialer.busy());
    }

    // In both rows the port is already open, so it has to be flushed and closed although no
    // command was sent. For LPT1 no line settings can be built, the port is never asked to take
    // any, and the scripted result of 0 plays no part.
    void setupFailures_data()
    {
        QTest::addColumn<QString>("portName");
        QTest::addColumn<int>("settingsResult");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("settings refused")
            << "COM1" << -1 << "Setcomstate error detected"
            << QStringList({"open COM1 128 128", "settings COM1:2400,n,8,1", "flush", "close"});
        QTest::newRow("no settings for the name")
            << "LPT1" << 0 << "BuildComDCB error detected"
            << QStringList({"open LPT1 128 128", "flush", "close"});
    }
    void setupFailures()
    {
        QFETCH(QString, portName);
        QFETCH(int, settingsResult);
        QFETCH(QString, text);
        QFETCH(QStringList, calls);
        Fixture f;
        f.port.setLineSettingsResult = settingsResult;
        f.dialer.Dial("123", portName, true);
        // Neither list holds a pause or a write: a failed setup ends the dial before the settling
        // time.
        QCOMPARE(f.calls(), calls);
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages[0].title, commTitle);
        QCOMPARE(f.prompter.messages[0].text, text);
        QCOMPARE(f.prompter.messages[0].icon, Icon::Stop);
    }

    // The port is tested after every command; a later bit of the table wins over an earlier.
    void errorBits_data()
    {
        QTest::addColumn<unsigned>("bits");
        QTest::addColumn<int>("test"); // 0: after the dial command, 1: after the next command
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("text");

        // Two bits are set but one message is shown, the parity text, which comes later in the
        // table.
        QTest::newRow("overrun and parity")
            << 0x0006u << 0 << Answer::Yes << "Parity error detected";
        QTest::newRow("break") << 0x0010u << 0 << Answer::Yes << "Break condition detected";
        QTest::newRow("mode, then out of paper")
            << 0x9000u << 0 << Answer::Yes << "Out of paper on parallel device";
        QTest::newRow("I/O error, two lines")
            << 0x0400u << 0 << Answer::Yes
            << "Device I/O error occurred\rattempting to communicate with parallel device";
        QTest::newRow("parallel timeout, two lines")
            << 0x0200u << 0 << Answer::Yes
            << "Timeout attempting to communicate with\rparallel device";
        // With every bit set the last entry of the table is left over, so this text marks the end
        // of the table.
        QTest::newRow("every bit") << 0xFFFFu << 0 << Answer::Yes << "Transmit buffer full";
        // These two rows let the dial command pass and report the error after the second command,
        // once on the way of Yes and once on the way of No.
        QTest::newRow("after OK") << 0x0001u << 1 << Answer::Yes << "Receive buffer overflow";
        QTest::newRow("after +++") << 0x0008u << 1 << Answer::No << "Framing error detected";
    }
    void errorBits()
    {
        QFETCH(unsigned, bits);
        QFETCH(int, test);
        QFETCH(Answer, answer);
        QFETCH(QString, text);
        Fixture f;
        // Scripted answers are used up in order. For test 1 a clean status is queued first, so the
        // error meets the second query.
        for (int i = 0; i < test; ++i)
            f.port.statuses.push_back(queued(0));
        f.port.statuses.push_back(queued(0, bits));
        f.prompter.answers = {answer, Answer::Ok};
        f.dialer.Dial("123", "COM4", true);

        // The error replaces whatever would have come next.
        const int questions = test == 0 ? 0 : answer == Answer::Yes ? 2 : 1;
        QCOMPARE(f.prompter.messages.size(), questions + 1);
        const Prompter::Message &m = f.prompter.messages.last();
        QCOMPARE(m.title, commTitle);
        QCOMPARE(m.text, text);
        QCOMPARE(m.icon, Icon::Stop);
        QCOMPARE(f.calls().mid(f.calls().size() - 2), QStringList({"flush", "close"}));
        // Nothing more is sent once an error is found: one command for test 0, two for test 1.
        QCOMPARE(f.port.written.size(), test + 1);
    }

    // After Yes the dial command must leave the send queue within five seconds.
    void sendQueue_data()
    {
        QTest::addColumn<int>("drainsAfterMs"); // -1: never (no modem takes it)
        QTest::addColumn<QString>("text");

        QTest::newRow("never") << -1 << "モデムがつながっていません。";
        QTest::newRow("after 2 s") << 2000 << lineThrough;
        // Five ticks of the second count last between four and five seconds, depending on where in
        // a second they begin. A drain after 4980 ms is in time only if Yes falls just behind a
        // tick.
        QTest::newRow("just in time") << 4980 << lineThrough;
    }
    void sendQueue()
    {
        QFETCH(int, drainsAfterMs);
        QFETCH(QString, text);
        Fixture f;
        // 19 bytes are the whole command: ATDT, fourteen characters of number and the carriage
        // return. Nothing has left the queue yet.
        f.port.idleStatus = queued(19);
        qint64 yesAt = -1;
        qint64 messageAt = -1;
        f.whileOpen([&] { yesAt = f.wait.now; }, [&] { messageAt = f.wait.now; });
        // The time counts from the answer Yes. Until then yesAt is -1, so the pauses of the
        // settling time cannot empty the queue. This hook replaces the one of the fixture, so no
        // pauses are noted here.
        f.wait.duringPause = [&] {
            if (yesAt >= 0 && drainsAfterMs >= 0 && f.wait.now >= yesAt + drainsAfterMs)
                f.port.idleStatus = queued(0);
        };
        f.prompter.answers = {Answer::Yes, Answer::Ok};
        f.dialer.Dial("0-03-1234-5678", "COM2", true);

        QCOMPARE(f.prompter.messages.size(), 2);
        QCOMPARE(f.prompter.messages[1].text, text);
        QCOMPARE(f.prompter.messages[1].title, dialTitle);
        // What arrives meanwhile is read and thrown away.
        QVERIFY(f.port.calls.contains("read 127"));
        if (drainsAfterMs < 0) {
            QCOMPARE(f.prompter.messages[1].icon, Icon::Stop);
            // Five ticks of the second count: four to five seconds.
            QVERIFY(messageAt - yesAt > 4000 && messageAt - yesAt <= 5000);
            // A modem that takes nothing gets neither "OK" nor "+++" after the dial command.
            QCOMPARE(f.port.written.size(), 1);
        } else {
            QCOMPARE(f.port.written.last(), QByteArray("OK\r"));
        }
        QCOMPARE(f.port.calls.mid(f.port.calls.size() - 2), QStringList({"flush", "close"}));
    }

    // "OK" is given a moment to reach the modem before the send queue is thrown away.
    void confirmationLeavesBeforeFlush_data()
    {
        QTest::addColumn<int>("drainsAfterMs"); // -1: never
        QTest::addColumn<QStringList>("tail");

        QTest::newRow("at once") << 0 << QStringList({"write OK\r", "status", "flush", "close"});
        // While bytes are left, each round costs a pause and a new status query. The queue runs
        // empty during the second pause, and the query after it lets the flush go ahead.
        QTest::newRow("after 40 ms") << 40
                                     << QStringList({"write OK\r", "status", "pause", "status",
                                                     "pause", "status", "flush", "close"});
    }
    void confirmationLeavesBeforeFlush()
    {
        QFETCH(int, drainsAfterMs);
        QFETCH(QStringList, tail);
        Fixture f;
        qint64 okAt = -1;
        f.whileOpen([] {},
                    [&] {
                        okAt = f.wait.now;
                        // Three bytes are the length of "OK" with its carriage return. The queue
                        // is filled only while the confirmation is open, so the earlier wait for
                        // the dial command is not touched.
                        f.port.idleStatus = queued(drainsAfterMs == 0 ? 0 : 3);
                    });
        f.wait.duringPause = [&] {
            // The fixture's own note is gone with its hook, and the expected tail needs the
            // pauses, so they are added here.
            f.port.calls.append("pause");
            if (okAt >= 0 && f.wait.now >= okAt + drainsAfterMs)
                f.port.idleStatus = queued(0);
        };
        f.prompter.answers = {Answer::Yes, Answer::Ok};
        f.dialer.Dial("1", "COM1", true);
        // Only the end of the list is compared, without folding, so the exact number of rounds
        // counts.
        QCOMPARE(f.port.calls.mid(f.port.calls.size() - tail.size()), tail);
    }
    // The queue keeps its three bytes for good. The wait gives up after about one second, the
    // flush drops the bytes and the port is closed. No third message appears, so the dial ends for
    // the user as if "OK" had been taken.
    void confirmationThatNeverLeavesIsThrownAway()
    {
        Fixture f;
        qint64 okAt = -1;
        f.whileOpen([] {},
                    [&] {
                        okAt = f.wait.now;
                        f.port.idleStatus = queued(3);
                    });
        f.prompter.answers = {Answer::Yes, Answer::Ok};
        f.dialer.Dial("1", "COM1", true);
        QCOMPARE(f.port.calls.mid(f.port.calls.size() - 2), QStringList({"flush", "close"}));
        QVERIFY(f.wait.now - okAt >= 1000 && f.wait.now - okAt < 1100);
        QCOMPARE(f.prompter.messages.size(), 2);
    }

    // Dial is called again from inside a running dial, during the pauses and while the question is
    // open. These nested calls must return at once without a port call, a message or a turn of the
    // pointer.
    void secondRequestIsIgnored()
    {
        Fixture f;
        bool busyMeanwhile = false;
        f.wait.duringPause = [&] {
            busyMeanwhile = f.dialer.busy();
            f.dialer.Dial("999", "COM1", false);
        };
        f.whileOpen([&] { f.dialer.Dial("999", "COM1", false); });
        f.prompter.answers = {Answer::Yes, Answer::Ok};
        f.dialer.Dial("0-03-1234-5678", "COM2", true);

        QVERIFY(busyMeanwhile);
        QCOMPARE(f.port.calls.count("open COM2 128 128"), 1);
        QCOMPARE(f.port.calls.filter("open").size(), 1);
        // The written commands are those of the first request alone. A trace of the second would
        // read ATDP999.
        QCOMPARE(f.port.written, QByteArrayList({"ATDT0-03-1234-5678\r", "OK\r"}));
        QCOMPARE(f.prompter.messages.size(), 2);
        QCOMPARE(f.pointerShown, 1);

        // Once the dial is over, the next one runs.
        f.wait.duringPause = {};
        f.dialer.Dial("999", "COM1", false);
        // Only the opens are counted, so it does not matter how this last dial ends.
        QCOMPARE(f.port.calls.filter("open").size(), 2);
    }

    // The message has to contain the listed words, while its full wording stays free. A line break
    // in the number is refused because a carriage return ends a modem command: "03\rATH" would
    // dial 03 and then pass ATH as a command of its own.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("dialText");
        QTest::addColumn<QString>("portName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("mentions");

        const QStringList port{"通信ポート", "COM1", "COM4", "TELcom"};
        const QStringList lineEnd{"改行"};
        QTest::newRow("no port chosen") << QByteArray("0-03-1234-5678") << ""
                                        << "通信ポートの確認" << port;
        QTest::newRow("carriage return") << QByteArray("03\rATH") << "COM1"
                                         << "電話番号の確認" << lineEnd;
        QTest::newRow("line feed") << QByteArray("03-1234\n") << "COM1"
                                   << "電話番号の確認" << lineEnd;
    }
    void refusals()
    {
        QFETCH(QByteArray, dialText);
        QFETCH(QString, portName);
        QFETCH(QString, title);
        QFETCH(QStringList, mentions);
        Fixture f;
        // A second request while the refusal is shown is ignored like any other.
        f.whileOpen([&] { f.dialer.Dial(dialText, portName, true); });
        f.dialer.Dial(dialText, portName, true);
        // The refusal comes before the port is touched and before the waiting pointer is turned
        // on.
        QVERIFY(f.port.calls.isEmpty());
        QCOMPARE(f.pointerShown, 0);
        // A single message also shows that the request made from inside the box was dropped: the
        // dialer counts as busy while it refuses, and is free again once the box is closed.
        QCOMPARE(f.prompter.messages.size(), 1);
        const Prompter::Message &m = f.prompter.messages[0];
        QCOMPARE(m.title, title);
        QCOMPARE(m.icon, Icon::Exclamation);
        QCOMPARE(m.buttons, Buttons::Ok);
        for (const QString &word : mentions)
            QVERIFY2(m.text.contains(word), qPrintable(word));
        QVERIFY(!f.dialer.busy());
    }
};

VELDA_REGISTER_TEST(DialerTest)
#include "tst_dialer.moc"
