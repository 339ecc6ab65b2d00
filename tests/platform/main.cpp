#include "tests.h"

#include <QApplication>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    CalculatorTest calculator;
    FileDialogTest fileDialog;
    MessageBoxTest messageBox;
    SerialPortTest serialPort;
    SingleInstanceTest singleInstance;
    SoundTest sound;
    WaitCursorTest waitCursor;
    for (QObject *t : std::initializer_list<QObject *>{&calculator, &fileDialog, &messageBox,
                                                        &serialPort, &singleInstance, &sound,
                                                        &waitCursor})
        failed += QTest::qExec(t, argc, argv);
    return failed == 0 ? 0 : 1;
}
