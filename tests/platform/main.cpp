/*
 * Registers the platform test classes and builds the test program's main around a QApplication,
 * which message boxes and dialogs need because they are widgets.
 */
#include "fakes/testsuite.h"
#include "tests.h"

#include <QApplication>

VELDA_REGISTER_TEST(AtomicSaveTest)
VELDA_REGISTER_TEST(CalculatorTest)
VELDA_REGISTER_TEST(DataFileReadTest)
VELDA_REGISTER_TEST(FileDialogTest)
VELDA_REGISTER_TEST(FileLockTest)
VELDA_REGISTER_TEST(MessageBoxTest)
VELDA_REGISTER_TEST(PrintDialogTest)
VELDA_REGISTER_TEST(SerialPortTest)
VELDA_REGISTER_TEST(SingleInstanceTest)
VELDA_REGISTER_TEST(SoundTest)
VELDA_REGISTER_TEST(WaiterTest)
VELDA_REGISTER_TEST(WaitCursorTest)
VELDA_TEST_MAIN(QApplication)
