#include "platform/adapters/desktopcalculator.h"
#include "tests.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
void writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

void CalculatorTest::firstInstalledCandidateWins()
{
    QTemporaryDir a, b;
    writeScript(b.filePath("kcalc"), "");
    writeScript(a.filePath("xcalc"), "");
    // Not executable: not installed.
    QFile plain(a.filePath("gnome-calculator"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    DesktopCalculator calc({"gnome-calculator", "kcalc", "xcalc"}, {a.path(), b.path()});
    QCOMPARE(calc.findProgram(), b.filePath("kcalc"));
}

void CalculatorTest::setupInstallsTheCalculatorFoundFirst()
{
    // The setup script names the first calculator the program looks for, and on a machine it
    // has set up (this one) that is the one found.
    QFile script(QStringLiteral(VELDA_TEST_DATA "/../../scripts/install-deps"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QString first = DesktopCalculator::defaultCandidates().first();
    const QByteArray text = script.readAll();
    QVERIFY2(QRegularExpression(QStringLiteral("\\n  [^#\\n]*\\b%1\\b").arg(first))
                 .match(QString::fromUtf8(text))
                 .hasMatch(),
             qPrintable(first));
    QCOMPARE(QFileInfo(DesktopCalculator().findProgram()).fileName(), first);
}

void CalculatorTest::nothingInstalled()
{
    QTemporaryDir empty;
    DesktopCalculator calc(DesktopCalculator::defaultCandidates(), {empty.path()});
    QVERIFY(calc.findProgram().isEmpty());
    calc.launch(); // nothing to start, nothing reported
}

void CalculatorTest::launchStartsTheProgram()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    // Arguments would show up in the marker; the calculator gets none.
    writeScript(dir.filePath("galculator"), "echo \"[$*]\" > '" + marker.toUtf8() + "'");
    DesktopCalculator calc({"galculator"}, {dir.path()});
    calc.launch();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
    const auto content = [&] {
        QFile f(marker);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QTRY_COMPARE(content(), QByteArray("[]\n"));
}
