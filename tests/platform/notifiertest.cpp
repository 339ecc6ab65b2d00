// The desktop notifications against a real notification service: python-dbusmock's
// notification daemon on a private session bus that the test starts and stops.
#include "fakes/testsuite.h"
#include "platform/adapters/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString Python = QStringLiteral("/usr/bin/python3");
const QString Name = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

// Starts a private bus and the mock service once for all tests, then drives DesktopNotifier
// against them. The tests read what the service received from its call log and imitate clicks by
// having the mock emit signals.
class NotifierTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all tests of the class, so a machine without these tools
        // reports no failure.
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            QSKIP("dbus-daemon is needed");
        if (QProcess::execute(Python, {"-c", "import dbusmock"}) != 0)
            QSKIP("python3-dbusmock is needed");
        // With --nofork the bus stays our child process and can be terminated later;
        // --print-address=1 makes it write its address to standard output, where it is read below.
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QVERIFY(m_bus.waitForStarted(5000));
        QVERIFY(QTest::qWaitFor([&] { return m_bus.canReadLine(); }, 10000));
        m_address = QString::fromLatin1(m_bus.readLine().trimmed());
        QVERIFY(!m_address.isEmpty());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The mock finds its bus through this variable. It is set for the child only, so neither
        // the desktop's real session bus nor this process's environment is touched.
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(Python, {"-m", "dbusmock", "--template", "notification_daemon", "-l",
                                m_dir.filePath("calls.log")});
        QVERIFY(m_daemon.waitForStarted(5000));
        QDBusConnection bus = connection();
        QVERIFY(bus.isConnected());
        // A started process is not yet a ready service: Python first has to load the template and
        // claim the name on the bus.
        QVERIFY(QTest::qWaitFor([&] { return bus.interface()->isServiceRegistered(Name).value(); },
                                15000));
    }
    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("notifier-test"));
        // The service ends before the bus it is connected to. A process that was not started or
        // has already ended is passed over.
        for (QProcess *p : {&m_daemon, &m_bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(2000);
            }
        }
    }

    // The entry reaches the service with the program's name and icon, as plain text, and a
    // click on the notification (its default action) brings the window forward; a click on
    // another program's notification does not.
    void postsAndComesForwardOnClick()
    {
        DesktopNotifier notifier(connection());
        int raised = 0;
        notifier.setActivationHandler([&] { ++raised; });
        notifier.notify(QStringLiteral("VELDA alarm"), QStringLiteral("PM3:00 会議 <b>A&B</b>"));
        const QString log = m_dir.filePath("calls.log");
        QByteArray calls;
        // The log is read anew on each try, because the service writes it from its own process and
        // the file may not exist at first.
        QVERIFY(QTest::qWaitFor(
            [&] {
                QFile f(log);
                calls = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                return calls.contains("Notify");
            },
            10000));
        const QString text = QString::fromUtf8(calls);
        QVERIFY2(text.contains("VELDA alarm"), calls.constData());
        QVERIFY2(text.contains("invalid.velda.Velda"), calls.constData());
        // Notification bodies may contain markup, so the text must arrive escaped: the tag and the
        // ampersand are shown as typed.
        QVERIFY2(text.contains("PM3:00 会議 &lt;b&gt;A&amp;B&lt;/b&gt;"), calls.constData());
        // Let the reply with the notification's id come back before clicking it.
        QTest::qWait(300);

        // Number 99 belongs to no notification of ours, while the first one posted has number 1.
        // The foreign click is sent first, so a wrong reaction to it would make the count 2
        // instead of 1.
        emitSignal("ActionInvoked", "us",
                   {QVariant(uint(99)), QVariant(QStringLiteral("default"))});
        emitSignal("ActionInvoked", "us", {QVariant(uint(1)), QVariant(QStringLiteral("default"))});
        QVERIFY(QTest::qWaitFor([&] { return raised > 0; }, 5000));
        // Leaves time for a surplus activation to arrive before the count is compared.
        QTest::qWait(200);
        QCOMPARE(raised, 1);
    }

    // Without a notification service on the bus nothing is shown, nothing waits, nothing fails.
    void withoutServiceNothingHappens()
    {
        // No connection was ever opened under this name, so the object stands for a disconnected
        // bus.
        DesktopNotifier notifier(QDBusConnection(QStringLiteral("never-connected")));
        notifier.notify(QStringLiteral("VELDA"), QStringLiteral("PM3:00"));
    }

private:
    // Qt keeps connections by name, so repeated calls return the same connection until
    // cleanupTestCase disconnects it.
    QDBusConnection connection() const
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("notifier-test"));
    }

    // Has the mock emit a signal of the notification interface. The signature describes the
    // arguments: "us" is an unsigned number followed by a string. The call blocks until the mock
    // replies, and a failed check returns only from this helper, not from the calling test.
    void emitSignal(const char *name, const char *signature, const QVariantList &args)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(
            Name, Path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
        m << QStringLiteral("org.freedesktop.Notifications") << QString::fromLatin1(name)
          << QString::fromLatin1(signature) << args;
        const QDBusMessage reply = connection().call(m);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }

    QTemporaryDir m_dir;
    QProcess m_bus, m_daemon;
    QString m_address;
};

VELDA_REGISTER_TEST(NotifierTest)
#include "notifiertest.moc"
