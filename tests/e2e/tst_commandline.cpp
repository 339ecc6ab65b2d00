// The program's command line without any display: what a terminal or a packaging check sees.

#include "fakes/programrun.h"
#include "fakes/testsuite.h"

#include <QProcess>
#include <QTest>

namespace {

using programrun::Run;

// The program with these arguments and these changes to the environment (an empty value
// removes the variable), never with a display of the test's own.
Run runProgram(const QStringList &args, const QList<std::pair<QString, QString>> &env = {})
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        e.remove(QString::fromLatin1(name));
    for (const auto &[name, value] : env)
        value.isEmpty() ? e.remove(name) : e.insert(name, value);
    QProcess p;
    p.setProcessEnvironment(e);
    return programrun::runWith(p, QStringLiteral(VELDA_BINARY_DIR "/velda"), args, 20000);
}

} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT
private slots:
    void printsAndEndsWithoutDisplay_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("--help") << "--help"
                                << QByteArray("usage: velda [--help | --version] [FILE.ics ...]\n");
        QTest::newRow("--version") << "--version" << QByteArray("VELDA Ver 2.2\n");
    }
    void printsAndEndsWithoutDisplay()
    {
        QFETCH(QString, arg);
        QFETCH(QByteArray, start);
        const Run r = runProgram({arg});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith(start), r.out.constData());
        QCOMPARE(r.err, QByteArray());
    }

    // Without a display the start says why in one line and ends with status 1, where the
    // window system's library would abort the process.
    void startWithoutDisplay_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QByteArray>("says");
        QTest::newRow("none set") << QString() << QByteArray("DISPLAY is not set");
        QTest::newRow("nobody there") << ":4093" << QByteArray("cannot open the display :4093");
    }
    void startWithoutDisplay()
    {
        QFETCH(QString, display);
        QFETCH(QByteArray, says);
        const Run r = runProgram({}, {{"DISPLAY", display}});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(says), r.err.constData());
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.err.endsWith('\n'));
        QCOMPARE(r.out, QByteArray());
    }
};

VELDA_REGISTER_TEST(CommandLineTest)
#include "tst_commandline.moc"
