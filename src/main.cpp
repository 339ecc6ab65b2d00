#include "app/commandline.h"
#include "app/program.h"
#include "base/cp932.h"
#include "forms/fonts.h"
#include "platform/adapters/desktopcalculator.h"
#include "platform/adapters/desktopnotifier.h"
#include "platform/adapters/deviceserialport.h"
#include "platform/adapters/displayloss.h"
#include "platform/adapters/eventloopwaiter.h"
#include "platform/adapters/localsocketinstance.h"
#include "platform/adapters/outsidedestroy.h"
#include "platform/adapters/qtprompter.h"
#include "platform/adapters/qtsoundbackend.h"
#include "platform/adapters/qttimers.h"
#include "platform/adapters/qttranslations.h"
#include "platform/adapters/systemclipboard.h"
#include "platform/adapters/systemclock.h"
#include "platform/adapters/terminationsignals.h"
#include "platform/adapters/waveplayer.h"
#include "platform/files/filesizelimit.h"
#include "settings/programfolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    ignoreFileSizeLimitSignal();
    if (argc > 1 && std::strcmp(argv[1], "--print-program-folder") == 0) {
        QCoreApplication core(argc, argv);
        std::printf("%s\n", programFolder().toLocal8Bit().constData());
        return 0;
    }
    if (const auto status = commandline::handleBeforeWindows(argc, argv))
        return *status;
    QApplication app(argc, argv);
    // The program ends when its main window unloads for good, not when its last window hides
    // (the main window is hidden while the settings dialog stands in for it).
    QApplication::setQuitOnLastWindowClosed(false);
    forms::installLook();
    installQtTranslations();

    QtPrompter prompter;
    if (!cp932::converterAvailable()) {
        prompter.message({QStringLiteral("VELDA"),
                          QStringLiteral("The code page 932 converter is missing; VELDA cannot "
                                         "read or write its files."),
                          Prompter::Buttons::Ok, Prompter::Icon::Stop, Prompter::Answer::Ok});
        return 1;
    }

    const QString folder = programFolder();
    LocalSocketInstance instance(folder);
    SystemClock clock;
    SystemClipboard clipboard;
    QtSoundBackend soundBackend;
    WavePlayer sound(soundBackend);
    DesktopCalculator calculator;
    // A link named COM1..COM4 in the program's folder stands for that port's device.
    DeviceSerialPort serialPort{PortMap(folder)};
    EventLoopWaiter wait;
    DesktopNotifier notifier;
    QtTimers timers;

    Program program(
        {prompter, clock, clipboard, sound, calculator, serialPort, wait, notifier, timers},
        instance, folder);
    // Files to open, as a file manager passes them (a calendar file to take in).
    QStringList files;
    for (const QString &a : app.arguments().mid(1)) {
        if (!a.startsWith(QLatin1Char('-')))
            files.append(QFileInfo(a).absoluteFilePath());
    }
    program.setCalendarFiles(files);
    if (!program.StartProgram())
        return 0;
    // A click on a reminder's notification brings the program's window forward.
    notifier.setActivationHandler([&program] { program.raiseRunningWindow(); });
    QObject::connect(&program, &Program::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A logout or a kill from outside saves like Close instead of cutting the program off.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &program,
                     &Program::endFromOutside);
    // A window destroyed from outside (the desktop making us go) ends the program as a logout
    // does, rather than leaving it running without a window to be found by every later start.
    OutsideDestroy outsideDestroy;
    QObject::connect(&outsideDestroy, &OutsideDestroy::windowDestroyed, &program,
                     &Program::endFromOutside, Qt::QueuedConnection);
    // Losing the display ends the process from inside Qt; the files are written first.
    DisplayLoss displayLoss([&] {
        prompter.setUnattended();
        program.endWithoutDisplay();
    });
    const int result = app.exec();
    displayLoss.disarm();
    return result;
}
