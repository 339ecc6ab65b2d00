#include "mainwin/mainwindow.h"

#include "base/cp932.h"
#include "base/dates.h"
#include "forms/formlabel.h"
#include "forms/setform.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "platform/adapters/waitcursor.h"
#include "platform/adapters/windowtitle.h"
#include "platform/services/calculatorlauncher.h"
#include "platform/services/clock.h"
#include "platform/services/prompter.h"
#include "print/refillpage.h"
#include "schedule/todaylist.h"
#include "state/mainstate.h"
#include "state/panelguards.h"
#include "state/panelslots.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <algorithm>

namespace {

// A text box takes Ctrl+Z and Ctrl+Y for its own typing. One in a closed panel still holds the
// focus after its panel went (the input panel leaves it in its item box): there the keys are
// the schedule's.
class HistoryKeys : public QObject
{
public:
    explicit HistoryKeys(std::function<bool(const QObject *)> inClosedPanel)
        : m_inClosedPanel(std::move(inClosedPanel))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        const QKeyCombination k = static_cast<QKeyEvent *>(event)->keyCombination();
        if ((k == (Qt::CTRL | Qt::Key_Z) || k == (Qt::CTRL | Qt::Key_Y)) &&
            m_inClosedPanel(watched)) {
            event->ignore(); // not the text box's: the shortcut takes it
            return true;
        }
        return false;
    }

private:
    std::function<bool(const QObject *)> m_inClosedPanel;
};

} // namespace

MainWindow::MainWindow(WeekForm &form, MainState &state, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_state(state)
    , m_files(state.List2, state.List3, state.settings.DATAFILE, state.services.prompter,
              state.services.clock, *this)
    , m_history(state.List2)
    , m_guards(std::make_unique<PanelGuards>(form, state))
{
    m_state.beginWaitPointer.set(
        [this] { m_waits.push_back(std::make_unique<WaitScope>(WaitCursor::instance())); });
    m_state.endWaitPointer.set([this] {
        if (!m_waits.empty())
            m_waits.pop_back();
    });
    // Label7 holds the current file name; a new name switches the file.
    m_state.Label7.onChange([this] { m_files.SetCurrentFile(m_state.Label7.text()); });

    connectCommands();
    connectCommandKeys();
    connectHistory();
    m_form.installEventFilter(this);
}

MainWindow::~MainWindow()
{
    m_form.removeEventFilter(this);
    if (m_setForm)
        m_setForm->removeEventFilter(this);
}

void MainWindow::load()
{
    Settings &s = m_state.settings;
    m_form.move(forms::twipsToPx(s.Left), forms::twipsToPx(s.Top));
    keepCommandStripOnScreen();
    m_state.resetDateCalculator();
    s.windowColor = windowColorFor(s.basecolor);
    m_form.setBackColor(forms::vbColor(s.windowColor));
    m_state.Label7 = s.DATAFILE;
    m_state.loadCategories();
    m_state.Label6 = m_state.services.clock.today().toText();
    m_state.FillCategoryBoxes();
    updateCaption();
}

void MainWindow::keepCommandStripOnScreen()
{
    // From New to Close: the commands that reach everything else.
    const QRect strip = m_form.need<FormLabel>(QStringLiteral("Label10"))
                            ->geometry()
                            .united(m_form.need<FormLabel>(QStringLiteral("Label15"))->geometry())
                            .translated(m_form.pos());
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        if (screen->availableGeometry().contains(strip))
            return;
    }
    const QScreen *nearest = nullptr;
    long long nearestDistance = 0;
    for (const QScreen *screen : screens) {
        const QRect a = screen->availableGeometry();
        const QPoint c = strip.center();
        const long long dx = c.x() - std::clamp(c.x(), a.left(), a.right());
        const long long dy = c.y() - std::clamp(c.y(), a.top(), a.bottom());
        if (!nearest || dx * dx + dy * dy < nearestDistance) {
            nearest = screen;
            nearestDistance = dx * dx + dy * dy;
        }
    }
    if (!nearest)
        return;
    // The whole window where it fits, so that a frame's title bar above the inside does not
    // push the strip over the lower edge; else its top left at the screen's.
    const QRect a = nearest->availableGeometry();
    const QSize size = m_form.frameGeometry().size();
    m_form.move(std::clamp(m_form.x(), a.left(), std::max(a.left(), a.right() + 1 - size.width())),
                std::clamp(m_form.y(), a.top(), std::max(a.top(), a.bottom() + 1 - size.height())));
}

void MainWindow::activate()
{
    m_form.setBackColor(forms::vbColor(m_state.settings.windowColor));
    // An activation that was on its way when the dialog opened (a click that focused the
    // window and chose Setting at once) reaches the hidden window: the open dialog stays.
    if (m_setForm && !m_setForm->isVisible()) {
        // Activation may come from inside the dialog's own close; let it finish first.
        m_setForm->removeEventFilter(this);
        m_setForm.release()->deleteLater();
    }
}

void MainWindow::updateCaption()
{
    if (m_form.isMinimized())
        windowtitle::set(m_form, cp932::toUnicode(m_state.settings.VELDATITLE));
    else
        setCaption(m_files.caption());
}

bool MainWindow::panelOpen(const QString &panel) const
{
    return panelslot::isOpen(m_form.need(panel));
}

void MainWindow::openRightPanel(const QString &panel, const std::function<void()> &prepare)
{
    if (!panelOpen(panel))
        prepare();
    panelslot::openRight(m_form, panel);
}

void MainWindow::closeLastYearPanel()
{
    if (!panelOpen(sidepanel::lastYear))
        return;
    panelslot::closePanel(m_form, sidepanel::lastYear);
    for (const char *name : {"HScroll1", "HScroll2"})
        m_form.need<QScrollBar>(QLatin1String(name))->setValue(0);
    m_state.ClearLastYearView();
}

void MainWindow::connectCommands()
{
    auto onClick = [this](const char *name, auto handler) {
        connect(m_form.need<FormLabel>(QLatin1String(name)), &FormLabel::clicked, this, handler);
    };
    // Label16(k) and Label17 (week navigation) belong to the week view.
    onClick("Label10", [this] { m_files.NewScheduleCommand(); });
    onClick("Label14", [this] {
        if (m_state.guardsAllow())
            emit smallClockRequested();
    });
    onClick("Label15", [this] { emit closeRequested(); });
    onClick("Label18", [this] { m_files.OpenScheduleCommand(); });
    onClick("Label19", [this] { m_files.SaveAsCommand(); });
    onClick("Label20", [this] {
        if (m_state.inputGuardAllows())
            openRightPanel(sidepanel::category, [this] { m_state.prepareCategoryPanel(); });
    });
    onClick("Label21", [this] {
        if (m_state.guardsAllow())
            openRightPanel(sidepanel::lastYear, [this] { m_state.BuildLastYearView(); });
    });
    onClick("Label22", [this] {
        if (m_state.guardsAllow())
            openRightPanel(sidepanel::calendar, [this] { m_state.prepareCalendarPanel(); });
    });
    onClick("Label23", [this] { m_state.services.calculator.launch(); });
    onClick("Label24", [this] {
        if (m_state.guardsAllow())
            openRightPanel(sidepanel::search, [this] { m_state.prepareSearchPanel(); });
    });
    onClick("Label25", [this] {
        if (m_state.guardsAllow())
            openRightPanel(sidepanel::phone, [this] { m_state.preparePhonePanel(); });
    });
    onClick("Label26", [this] {
        if (m_state.inputGuardAllows())
            openSettingsDialog();
    });
    connect(m_form.need<QPushButton>(QStringLiteral("lastCommand3")), &QPushButton::clicked, this,
            &MainWindow::closeLastYearPanel);
}

void MainWindow::connectCommandKeys()
{
    // The keys of the tab strip's commands and of the week arrows, as desktop programs have
    // them. A key clicks its label, so it does what a click does, guards and all.
    static const struct
    {
        const char *control;
        QKeyCombination keys;
    } commandKeys[] = {
        {"Label10", Qt::CTRL | Qt::Key_N},                 // New
        {"Label18", Qt::CTRL | Qt::Key_O},                 // Open
        {"Label19", Qt::CTRL | Qt::SHIFT | Qt::Key_S},     // Save As
        {"Label20", Qt::CTRL | Qt::Key_I},                 // Category (items)
        {"Label26", Qt::CTRL | Qt::Key_Comma},             // Setting
        {"Label14", Qt::CTRL | Qt::Key_M},                 // Small
        {"Label21", Qt::CTRL | Qt::Key_L},                 // LastYear
        {"Label22", Qt::CTRL | Qt::Key_D},                 // Calender
        {"Label23", Qt::CTRL | Qt::SHIFT | Qt::Key_C},     // Calc
        {"Label24", Qt::CTRL | Qt::Key_F},                 // Search
        {"Label25", Qt::CTRL | Qt::Key_T},                 // TEL
        {"Label15", Qt::CTRL | Qt::Key_Q},                 // Close
        {"Label15", Qt::CTRL | Qt::Key_W},                 // Close
        {"Label16(0)", Qt::CTRL | Qt::Key_PageUp},         // << a year back
        {"Label16(1)", QKeyCombination(Qt::Key_PageUp)},   // <  a week back
        {"Label16(2)", QKeyCombination(Qt::Key_PageDown)}, // >  a week on
        {"Label16(3)", Qt::CTRL | Qt::Key_PageDown},       // >> a year on
        {"Label17", Qt::CTRL | Qt::Key_Home},              // the date line: today's week
    };
    for (const auto &k : commandKeys) {
        FormLabel *label = m_form.need<FormLabel>(QLatin1String(k.control));
        label->setCommand(true);
        auto *shortcut = new QShortcut(QKeySequence(k.keys), &m_form);
        shortcut->setObjectName(QStringLiteral("key ") + QLatin1String(k.control));
        connect(shortcut, &QShortcut::activated, label, &FormLabel::clicked);
    }
    // Printing has no control of its own on the window: its key alone.
    auto *print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), &m_form);
    print->setObjectName(QStringLiteral("key print"));
    connect(print, &QShortcut::activated, this, &MainWindow::printWeeks);
}

void MainWindow::printWeeks()
{
    const std::optional<Date> start = Date::parse(m_state.Label5.text());
    if (!start)
        return;
    const Date sunday = start->weekStart();
    const QString title = QStringLiteral("VELDA %1").arg(QString::fromLatin1(sunday.toText()));
    const auto printed = m_state.services.prompter.print(title, [&](QPagedPaintDevice &device) {
        return refill::paint(device, m_state.List2, sunday);
    });
    if (printed == Prompter::Printed::Failed)
        m_state.services.prompter.refuse(QStringLiteral("印刷"),
                                         QStringLiteral("印刷できませんでした。"));
}

void MainWindow::connectHistory()
{
    m_autoSave = m_state.services.timers.oneShot([this] {
        // Saved under a pressed mouse button too (a drag may be under way), so an edit reaches
        // the file in time however the user goes on; only what would ask the user waits for
        // the button's release. Not inside a save that waits for the user: a little later.
        if (!m_files.autoSave(mayAsk()))
            m_autoSave->start(autoSaveDelayMs / 4);
        else
            emit autoSaved();
    });
    // Not restarted by later edits: the first edit is saved within the delay, whatever follows.
    connect(&m_history, &ScheduleHistory::changed, this, [this] {
        if (!m_autoSave->isActive())
            m_autoSave->start(autoSaveDelayMs);
    });

    auto *undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &m_form);
    connect(undo, &QShortcut::activated, this, &MainWindow::undoEdit);
    auto *redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), &m_form);
    connect(redo, &QShortcut::activated, this, &MainWindow::redoEdit);
    m_historyKeys =
        std::make_unique<HistoryKeys>([this](const QObject *o) { return inClosedPanel(o); });
    qApp->installEventFilter(m_historyKeys.get());
}

bool MainWindow::inClosedPanel(const QObject *o) const
{
    const QWidget *w = qobject_cast<const QWidget *>(o);
    while (w && w->parentWidget() != &m_form)
        w = w->parentWidget();
    if (!w)
        return false;
    for (const char *panel : {sidepanel::input, sidepanel::category, sidepanel::lastYear,
                              sidepanel::calendar, sidepanel::search, sidepanel::phone}) {
        if (w->objectName() == QLatin1String(panel))
            return !panelslot::isOpen(w);
    }
    return false;
}

void MainWindow::autoSaveNow()
{
    if (!m_autoSave->isActive())
        return;
    m_autoSave->stop();
    if (!m_files.autoSave())
        m_autoSave->start(autoSaveDelayMs / 4);
    else
        emit autoSaved();
    m_files.waitForSave();
}

bool MainWindow::historyAllowed() const
{
    return !panelOpen(sidepanel::input) && !panelOpen(sidepanel::category);
}

void MainWindow::undoEdit()
{
    if (historyAllowed() && m_history.undo())
        showUndone();
}

void MainWindow::redoEdit()
{
    if (historyAllowed() && m_history.redo())
        showUndone();
}

void MainWindow::addEntries(const QList<QByteArray> &entries)
{
    if (entries.isEmpty())
        return;
    for (const QByteArray &e : entries)
        m_state.List2.insert(e);
    showUndone();
}

void MainWindow::showUndone()
{
    // The lines the edit put in or took out stand anywhere in the day lists; the views are
    // filled anew from the list, as after a file switch, and today's list from its entries.
    m_state.ClearWeekView();
    m_state.ClearLastYearView();
    if (lastYearViewOpen())
        m_state.refillLastYearView();
    m_state.BuildWeekView();
    todaylist::rebuildToday(m_state.List3, m_state.List2.textsOf(m_state.services.clock.today()));
    // The selection and a pending drag may name an entry that is gone.
    m_state.Label29 = QByteArray();
    m_state.Label8 = QByteArray();
}

void MainWindow::openSettingsDialog()
{
    if (m_setForm)
        return;
    // An open category panel stays open.
    // Edits of the phone book the user went back to keep the main window where it is.
    if (panelOpen(sidepanel::phone) && !m_state.ClosePhonePanel(true))
        return;
    closeLastYearPanel();
    if (panelOpen(sidepanel::search))
        m_state.CloseSearchPanel();

    m_setForm = std::make_unique<SetForm>();
    // Inside to inside, as on the way back: the window manager frames both alike, and the
    // inside is known at once, where the frame the window manager reports may still be on
    // its way.
    m_setForm->setGeometry(QRect(m_form.geometry().topLeft(), m_setForm->size()));
    m_setForm->setAttribute(Qt::WA_DeleteOnClose, false);
    m_setForm->installEventFilter(this);
    connect(m_setForm->need<QPushButton>(QStringLiteral("Command3")), &QPushButton::clicked,
            m_setForm.get(), &QWidget::close);
    emit settingsDialogOpened(m_setForm.get());
    m_setForm->show();
    m_form.hide();
}

void MainWindow::settingsDialogClosed()
{
    // The main window takes the dialog's place and comes back; its activation applies the
    // colour and unloads the dialog.
    // Frame to frame: the hidden window has no frame to count with, so its inside goes where
    // the dialog's inside is, and the window manager frames both alike.
    m_form.setGeometry(QRect(m_setForm->geometry().topLeft(), m_form.size()));
    m_form.show();
    m_form.raise();
    m_form.activateWindow();
    // Not every desktop activates a window that is shown again (nor does the offscreen one).
    QTimer::singleShot(0, this, [this] { activate(); });
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_form) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            activate();
            break;
        case QEvent::WindowStateChange:
        case QEvent::Resize:
            updateCaption();
            break;
        case QEvent::Close:
            // The system's close: the same unload as the Close command; the application
            // decides whether the window goes.
            event->ignore();
            emit closeRequested();
            return true;
        default:
            break;
        }
    } else if (m_setForm && watched == m_setForm.get() && event->type() == QEvent::Close) {
        settingsDialogClosed();
    }
    return QObject::eventFilter(watched, event);
}

// --- ScheduleHost ---

void MainWindow::currentFileChanged()
{
    // A file chosen in a save dialog becomes current without passing through Label7; the
    // holder follows the current name (its handler then finds nothing to switch).
    m_state.Label7 = m_files.currentName();
}

void MainWindow::setCaption(const QByteArray &caption)
{
    if (!m_form.isMinimized())
        m_form.setWindowTitle(cp932::toUnicode(caption));
}

void MainWindow::clearWeekView()
{
    m_state.ClearWeekView();
}

void MainWindow::clearLastYearView()
{
    m_state.ClearLastYearView();
}

void MainWindow::clearSearchResults()
{
    // A result of the old list dragged onto a day would copy an entry of another file.
    m_state.clearSearchResults();
}

bool MainWindow::lastYearViewOpen() const
{
    return panelOpen(sidepanel::lastYear);
}

void MainWindow::buildLastYearView()
{
    m_state.BuildLastYearView();
}

void MainWindow::buildWeekView()
{
    m_state.BuildWeekView();
}

void MainWindow::selectEntry(const QByteArray &text)
{
    m_state.Label8 = text;
}

bool MainWindow::mayAsk() const
{
    return QApplication::mouseButtons() == Qt::NoButton;
}

void MainWindow::autoSaveLater()
{
    if (m_autoSave && !m_autoSave->isActive())
        m_autoSave->start(autoSaveDelayMs / 4);
}

bool MainWindow::commandAllowed()
{
    return m_state.guardsAllow();
}

void MainWindow::beginWait()
{
    m_state.beginWait();
}

void MainWindow::endWait()
{
    m_state.endWait();
}
