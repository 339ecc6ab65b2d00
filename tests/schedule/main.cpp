/*
 * Entry point of the schedule tests, run under a QCoreApplication without a GUI.
 */
#include "fakes/testsuite.h"

VELDA_TEST_MAIN(QCoreApplication)
