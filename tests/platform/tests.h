#pragma once
// The test classes of this folder; main.cpp runs them one after the other.

#include <QObject>

class CalculatorTest : public QObject
{
    Q_OBJECT
private slots:
    void firstInstalledCandidateWins();
    void nothingInstalled();
    void launchStartsTheProgram();
};

class FileDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void filterConversion_data();
    void filterConversion();
    void dialogFlags_data();
    void dialogFlags();
    void startsInCurrentFolderWithRememberedName();
    void cancelChoosesNothing();
};

class MessageBoxTest : public QObject
{
    Q_OBJECT
private slots:
    void boxStyle_data();
    void boxStyle();
    void answers_data();
    void answers();
    void textIsPlainAndCarriageReturnsBreakLines();
};

class SerialPortTest : public QObject
{
    Q_OBJECT
private slots:
    void lineSettings_data();
    void lineSettings();
    void portMap_data();
    void portMap();
    void openErrors();
    void talksToPseudoTerminal();
    void portHeldElsewhereIsAlreadyOpen();
    void waitsForClearToSendByDefault();
    void exclusiveWhileOpen();
    void noAccessIsAccessDenied();
};

class SingleInstanceTest : public QObject
{
    Q_OBJECT
private slots:
    void socketNameIsShortAndPerFolder();
    void secondStartRaisesFirstAndEnds();
    void otherFolderIsAnotherProgram();
    void staleSocketOfDeadCopyIsTakenOver();
};

class SoundTest : public QObject
{
    Q_OBJECT
private slots:
    void choosesFileOrDefault_data();
    void choosesFileOrDefault();
    void unplayableFileFallsBackLater();
    void lateFailureAfterPlayerIsGone();
    void builtInToneIsAWave();
    void backendReportsUndecodableFile();
};

class WaiterTest : public QObject
{
    Q_OBJECT
private slots:
    void pauseRepaintsAndRunsTimers();
};

class WaitCursorTest : public QObject
{
    Q_OBJECT
private slots:
    void nestedGuards();
    void releaseEarly();
};
