/*
 * Builds the test program's entry point around QApplication, which widgets need.
 */
#include "fakes/testsuite.h"

#include <QApplication>

VELDA_TEST_MAIN(QApplication)
