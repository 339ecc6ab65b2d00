#include "platform/desktopcalculator.h"
#include "tests.h"

#include <QFile>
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
