/*
 * Declares test classes whose private slots Qt Test finds through the meta-object and runs in the
 * order declared. Q_OBJECT makes the slots visible to it; a function outside the slots section
 * would compile but not be run as a test. A slot whose name ends in _data is no test itself: it
 * runs before the slot of the same name without the suffix and fills the table that slot reads
 * with QFETCH, so the two must be renamed together.
 */
#pragma once
// The test classes of this folder; main.cpp registers them with the one test main.

#include <QObject>

class AtomicSaveTest : public QObject
{
    Q_OBJECT
private slots:
    void replacesThroughATemporaryFile();
    void writesInPlaceWithoutATemporaryFile_data();
    void writesInPlaceWithoutATemporaryFile();
    void inPlaceFailureWritesTheOldContentBack();
    void noFileAndNoTemporaryFileFails();
    void newFileIsTheOwnersAlone();
    void reasonIsTheSystems();
    void staleTemporaryFilesAreRemoved();
    void linkIsFollowedNotReplaced();
    void lastLookComesRightBeforeTheRename();
};

class DataFileReadTest : public QObject
{
    Q_OBJECT
private slots:
    void whatStandsAtThePath_data();
    void whatStandsAtThePath();
    void cappedAtALimit();
};

class PrintDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void printsOnThePrinterOfTheDialog_data();
    void printsOnThePrinterOfTheDialog();
    void withoutAPrinterOffersAFile();
    void cancelPrintsNothing();
    void unattendedShowsNoDialog();
};

class FileLockTest : public QObject
{
    Q_OBJECT
private slots:
    void oneCopyAtATime();
    void endsWithTheProgram();
};

class CalculatorTest : public QObject
{
    Q_OBJECT
private slots:
    void firstInstalledCandidateWins();
    void setupInstallsTheCalculatorFoundFirst();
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
    void showsFilesWithoutOpeningThem();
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
    void standardTextsAreJapanese();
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
    void secondStartHandsItsFilesOver();
    void hungCopyIsPassedBy();
    void otherFolderIsAnotherProgram();
    void staleSocketOfDeadCopyIsTakenOver();
    void neverInASharedFolder_data();
    void neverInASharedFolder();
    void silentClientIsDropped();
};

class SoundTest : public QObject
{
    Q_OBJECT
private slots:
    void choosesFileOrDefault_data();
    void choosesFileOrDefault();
    void fifoPlaysTheDefaultWithoutWaiting();
    void unplayableFileFallsBackLater();
    // The backend outlives the player here, so the failure arrives with no player left; the list
    // of played sounds must still hold the file alone, without the default.
    void lateFailureAfterPlayerIsGone();
    // 0.2 s at 22050 Hz is 4410 samples, or 8820 bytes; with the header the tone has 8864 bytes,
    // and its RIFF size field must read 8856.
    void builtInToneIsAWave();
    // Waits up to 5 s for the first failure, then 100 ms more so that a second report would be
    // noticed.
    void backendReportsUndecodableFile();
};

class WaiterTest : public QObject
{
    Q_OBJECT
private slots:
    // A 5 ms timer fires inside the 100 ms pause and records the event loop level there.
    void pauseRepaintsAndRunsTimers();
};

class WaitCursorTest : public QObject
{
    Q_OBJECT
private slots:
    void nestedGuards();
    void releaseEarly();
};
