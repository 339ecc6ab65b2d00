#include "app/program.h"

#include "app/calendarfile.h"
#include "app/mainsession.h"
#include "base/version.h"
#include "clock/smallclockwindow.h"
#include "forms/formlabel.h"
#include "forms/setform.h"
#include "forms/smallform.h"
#include "forms/startform.h"
#include "forms/weekform.h"
#include "mainwin/mainwindow.h"
#include "platform/adapters/qtprompter.h"
#include "platform/adapters/waitcursor.h"
#include "platform/files/atomicsave.h"
#include "platform/files/datafileread.h"
#include "platform/services/singleinstance.h"
#include "schedule/schedulesaver.h"
#include "settings/filenamecheck.h"
#include "settings/settings.h"
#include "settingsdlg/settingsdialog.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cstdio>

void fillStartWindow(StartForm &start, const Settings &settings)
{
    start.need<FormLabel>(QStringLiteral("Label1"))->setBytes(settings.VELDATITLE);
    start.need<FormLabel>(QStringLiteral("Label7"))->setCaption(QString::fromLatin1(versionText));
}

Program::Program(Services services, SingleInstance &instance, QString programFolder,
                 QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_instance(instance)
    , m_programFolder(std::move(programFolder))
{}

Program::~Program()
{
    m_settingsDialog.reset();
    m_small.reset();
    m_session.reset();
    m_start.reset();
    m_retired.clear();
}

bool Program::StartProgram()
{
    m_instance.setFilesToHandOver(m_calendarFiles);
    const SingleInstance::Claim claim = m_instance.claim();
    if (claim == SingleInstance::Claim::AnotherRuns)
        return false;
    if (claim == SingleInstance::Claim::PassedHungCopy)
        std::fputs("velda: a running copy did not answer within 2 seconds (it hangs); "
                   "starting on its own\n",
                   stderr);
    m_instance.setRaiseHandler([this] { raiseRunningWindow(); });
    m_instance.setOpenHandler([this](const QStringList &files) { offerCalendarFiles(files); });

    // Relative file names in the settings mean files beside velda.ini, wherever the program
    // was started from (a desktop menu starts it in the home folder).
    QDir::setCurrent(m_programFolder);
    LoadSettings(m_settings, m_programFolder);
    m_settings.smallClockMode = 0;
    // What saves killed half way left beside the data files (where the file system has no
    // unnamed files) goes now, before anything is read or written.
    removeStaleTemporaryFiles(m_settings.settingsPath);
    for (const QByteArray *name :
         {&m_settings.DATAFILE, &m_settings.telFile, &m_settings.CATEGORYFILE})
        if (!name->isEmpty())
            removeStaleTemporaryFiles(settingsFilePath(m_settings, *name));
    if (!m_settings.settingsUnreadable.isEmpty()) {
        // Said now, with the file's path; the run never writes the file, so Close says
        // nothing more about it.
        m_settingsFailureReported = true;
        m_services.prompter.refuse(QStringLiteral("VELDA 設定ファイル"),
                                   QStringLiteral("%1\n%2\n%3\n設定は最初の値で始めます。")
                                       .arg(QDir::toNativeSeparators(m_settings.settingsPath),
                                            m_settings.settingsUnreadable, unreadableFileText()));
    }
    for (const RefusedFileName &r : refuseUnusableFileNames(m_settings))
        m_services.prompter.refuse(
            QStringLiteral("VELDA 設定ファイル"),
            QStringLiteral("velda.ini の %1 のファイル名に使えない文字 (NUL) が含まれています。\n"
                           "代わりに %2 を使います。")
                .arg(QString::fromLatin1(r.key), QString::fromLatin1(r.defaultValue)));

    m_start = std::make_unique<StartForm>();
    fillStartWindow(*m_start, m_settings);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        m_start->move(g.x() + (g.width() - m_start->width()) / 2,
                      g.y() + (g.height() - m_start->height()) / 2);
    }
    auto *timer = m_start->need<QTimer>(QStringLiteral("Timer1"));
    connect(timer, &QTimer::timeout, this, [this, timer] {
        timer->stop();
        handOver();
    });
    timer->start();
    m_start->show();
    return true;
}

void Program::handOver()
{
    m_mainLoopLevel = QThread::currentThread()->loopLevel();
    WaitScope wait(WaitCursor::instance());
    if (m_settings.startsmall == "Small Clock") {
        createMainSession();
        switchToSmallClock(true);
        if (!m_small)
            showMainWindow(); // the user kept the main window rather than lose the schedule
    } else {
        createMainSession();
        showMainWindow();
    }
    wait.release();
    retire(std::move(m_start));
    offerCalendarFiles(std::exchange(m_calendarFiles, {}));
}

void Program::offerCalendarFiles(const QStringList &files)
{
    if (files.isEmpty())
        return;
    if (m_small)
        returnFromSmallClock();
    for (const QString &f : files) {
        if (m_session)
            offerCalendarFile(f, m_session->state(), m_session->window());
    }
}

void Program::createMainSession()
{
    m_session = std::make_unique<MainSession>(m_settings, m_services, m_categories);
    MainWindow &w = m_session->window();
    connect(&w, &MainWindow::smallClockRequested, this, [this] { switchToSmallClock(false); });
    connect(&w, &MainWindow::closeRequested, this, &Program::closeMainWindow);
    connect(&w, &MainWindow::settingsDialogOpened, this, &Program::attachSettingsDialog);
    if (auto *qt = dynamic_cast<QtPrompter *>(&m_services.prompter))
        qt->setParentWindow(&m_session->form());
}

void Program::attachSettingsDialog(SetForm *dialog)
{
    if (!m_session || !dialog)
        return;
    m_settingsDialog =
        std::make_unique<SettingsDialog>(*dialog, m_session->state(), m_programFolder);
    // The behaviour goes with its window, however the window goes.
    connect(dialog, &QObject::destroyed, this, [this] {
        m_settingsDialog.reset();
        if (auto *qt = dynamic_cast<QtPrompter *>(&m_services.prompter); qt && m_session)
            qt->setParentWindow(&m_session->form());
    });
    // The file dialogs stand over the settings dialog while the main window is hidden.
    if (auto *qt = dynamic_cast<QtPrompter *>(&m_services.prompter))
        qt->setParentWindow(dialog);
    m_settingsDialog->load();
}

void Program::showMainWindow()
{
    if (!m_session)
        return;
    WeekForm &form = m_session->form();
    form.show();
    form.raise();
    form.activateWindow();
}

bool Program::unloadMainWindow()
{
    if (!m_session)
        return true;
    if (!m_session->unload(m_programFolder))
        return false;
    if (!m_session->settingsWritten() && !m_settingsFailureReported) {
        m_settingsFailureReported = true;
        m_services.prompter.refuse(QStringLiteral("VELDA 設定の保存"),
                                   QStringLiteral("設定ファイルに書き込めませんでした。\n") +
                                       QDir::toNativeSeparators(m_settings.settingsPath));
    }
    m_session->form().hide();
    retire(std::move(m_session));
    return true;
}

void Program::switchToSmallClock(bool atStartUp)
{
    if (!m_session || m_small)
        return;
    m_small = std::make_unique<SmallClockWindow>(m_settings, m_services);
    connect(m_small.get(), &SmallClockWindow::returnRequested, this,
            &Program::returnFromSmallClock);
    m_small->open(m_session->state().List3, atStartUp);
    m_settings.smallClockMode = 1;
    if (!unloadMainWindow()) {
        m_settings.smallClockMode = 0;
        m_small->form()->hide();
        retire(std::move(m_small));
    }
}

void Program::returnFromSmallClock()
{
    if (!m_small)
        return;
    WaitScope wait(WaitCursor::instance());
    ReadWindowPosition(m_settings);
    createMainSession();
    showMainWindow();
    wait.release();
    m_settings.smallClockMode = 0;
    m_small->form()->hide();
    retire(std::move(m_small));
}

void Program::closeMainWindow()
{
    m_settings.smallClockMode = 0;
    if (!unloadMainWindow())
        return;
    emit finished();
}

void Program::endFromOutside()
{
    // A message or file dialog runs its own event loop on top of the code that opened it;
    // unloading from inside that loop would destroy the window under that code. The dialog
    // is closed (as Cancel or OK) and the end comes once control is back in the main loop.
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    if (m_session && QThread::currentThread()->loopLevel() > m_mainLoopLevel) {
        QTimer::singleShot(50, this, &Program::endFromOutside);
        return;
    }
    if (m_session) {
        closeMainWindow();
        return;
    }
    emit finished();
}

void Program::endWithoutDisplay()
{
    if (!m_session)
        return;
    m_settings.smallClockMode = 0;
    // No event loop runs any more: taking events now would end the process at once.
    ScheduleSaver::waitWithoutEvents();
    m_session->unload(m_programFolder, false);
}

void Program::raiseRunningWindow()
{
    QWidget *w = nullptr;
    if (m_small) {
        m_small->raiseWindow();
        return;
    }
    if (m_session) {
        // While the settings dialog is shown it stands for the hidden main window.
        if (QWidget *dialog = m_session->window().settingsDialog())
            w = dialog;
        else
            w = &m_session->form();
    } else if (m_start) {
        w = m_start.get();
    }
    if (!w)
        return;
    w->showNormal();
    w->raise();
    w->activateWindow();
}

void Program::retire(std::unique_ptr<QObject> object)
{
    if (!object)
        return;
    m_retired.push_back(std::move(object));
    QTimer::singleShot(0, this, [this] { m_retired.clear(); });
}
