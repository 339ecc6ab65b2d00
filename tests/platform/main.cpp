#include "tests.h"

#include <QApplication>
#include <QTest>

// Runs every test class; "test_platform SoundTest [options]" runs one of them alone.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CalculatorTest calculator;
    FileDialogTest fileDialog;
    MessageBoxTest messageBox;
    SerialPortTest serialPort;
    SingleInstanceTest singleInstance;
    SoundTest sound;
    WaiterTest waiter;
    WaitCursorTest waitCursor;
    const std::initializer_list<QObject *> all{&calculator, &fileDialog,     &messageBox,
                                               &serialPort, &singleInstance, &sound,
                                               &waiter,     &waitCursor};

    QStringList args = QCoreApplication::arguments();
    QString only;
    if (args.size() > 1 && !args[1].startsWith('-')) {
        only = args[1];
        args.removeAt(1);
    }
    int failed = 0;
    bool found = false;
    for (QObject *t : all) {
        if (!only.isEmpty() && only != QLatin1String(t->metaObject()->className()))
            continue;
        found = true;
        failed += QTest::qExec(t, args);
    }
    return found && failed == 0 ? 0 : 1;
}
