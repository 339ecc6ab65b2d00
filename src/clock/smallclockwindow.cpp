/*
 * Drives a form through its named controls. Each tick of the timer reads the clock service, writes
 * the date, time and reminder texts, and hands the reminder text and the list to the reminder.
 * Label1's change signal is the path to the hourly chime. Whether the list is showing is read from
 * the window's height; no separate flag is kept. An event filter on the title and the list's
 * viewport turns mouse events into a drag of the window or a request to return, and that request
 * is emitted later from the event loop.
 */
#include "clock/smallclockwindow.h"

#include "base/cp932.h"
#include "base/dates.h"
#include "clock/listwidgetlines.h"
#include "clock/reminder.h"
#include "forms/formlabel.h"
#include "forms/panel3d.h"
#include "forms/smallform.h"
#include "forms/twips.h"
#include "platform/adapters/waitcursor.h"
#include "platform/services/clock.h"
#include "state/mainstate.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int TopTwips = 10;
constexpr int ExpandedAboveTwips = 400;
constexpr int CountInsetTwips = 120;

// Gives the height in twips from the form's control table, or 0 when the table has no such
// control.
int rowHeight(const SmallForm &form, const char *name)
{
    const forms::ControlRow *row = form.rowOf(QString::fromLatin1(name));
    return row ? row->height : 0;
}

} // namespace

// m_list1 is built from a control inside m_form, so the class must declare m_form first: members
// are built in declaration order and destroyed in reverse, whatever the order written here.
SmallClockWindow::SmallClockWindow(Settings &settings, Services &services, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_services(services)
    , m_form(std::make_unique<SmallForm>())
    , m_reminder(std::make_unique<Reminder>(settings, services.prompter, services.sound,
                                            services.notifier))
    , m_list1(std::make_unique<ListWidgetLines>(*m_form->need<QListWidget>("List1")))
{
    auto *label1 = m_form->need<FormLabel>("Label1");
    connect(label1, &FormLabel::changed, this,
            [this, label1] { m_reminder->HourlyChime(label1->bytes()); });

    m_title = m_form->need<FormLabel>("Label3");
    // A click opens or closes today's list: to assistive technology a button that does so.
    m_title->setCommand(true);
    connect(m_title, &FormLabel::clicked, this, &SmallClockWindow::toggleHeight);
    connect(m_title, &FormLabel::doubleClicked, this, &SmallClockWindow::returnToMainWindow);
    // The filter sees the title's mouse events before the label does, so a drag can be withheld
    // from the label before it counts as a click.
    m_title->installEventFilter(this);
    // The viewport takes the double clicks on the items and on the empty part below them.
    m_listArea = m_form->need<QListWidget>("List1")->viewport();
    m_listArea->installEventFilter(this);

    connect(m_form->need<QTimer>("Timer1"), &QTimer::timeout, this, &SmallClockWindow::ClockTick);

    // Load: collapsed, the count right-aligned 120 twips inside the title panel.
    m_form->setFixedHeight(forms::twipsToPx(rowHeight(*m_form, "Panel3D1")));
    if (const forms::ControlRow *panel = m_form->rowOf("Panel3D1")) {
        auto *label4 = m_form->need<FormLabel>("Label4");
        const forms::ControlRow *row = m_form->rowOf("Label4");
        // Worked in twips: a panel 3000 wide and a label 600 wide give 3000 - 600 - 120 = 2280.
        const int left = panel->width - row->width - CountInsetTwips;
        label4->setGeometry(forms::twipsRect(left, row->top, row->width, row->height));
    }
}

// This body runs before the members are destroyed, so both pointers still lead to live controls of
// m_form.
SmallClockWindow::~SmallClockWindow()
{
    // The form's children send events while they go; this object is half gone by then.
    m_title->removeEventFilter(this);
    m_listArea->removeEventFilter(this);
}

void SmallClockWindow::open(const QList<QByteArray> &todayList, bool atStartUp)
{
    // The lines are added to what the list already holds, so a second call on the same window
    // would show the entries twice.
    for (const QByteArray &line : todayList)
        m_list1->append(line);

    const QScreen *screen = m_form->screen() ? m_form->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    // Any setting other than "left" means the right corner: on a screen starting at 0 and 1920
    // wide, a 300 pixel window goes to 1620. Adding area.left() keeps this right on a screen that
    // does not start at 0.
    const int left = m_settings.SmallPosition == "left"
                         ? area.left()
                         : area.left() + area.width() - m_form->width();
    m_form->move(left, area.top() + forms::twipsToPx(TopTwips));

    // The timer's first timeout comes a full interval after its start, so the date line is written
    // here as well as in ClockTick.
    m_form->need<Panel3D>("Panel3D1")
        ->setCaption(cp932::toUnicode(clocktext::smallDateLine(m_services.clock.now())));
    m_form->need<FormLabel>("Label4")->setBytes(
        todayList.isEmpty() ? QByteArray() : QByteArray::number(todayList.size()));

    // toggleHeight would close a list that is already open, hence the test of isExpanded.
    if (atStartUp && !todayList.isEmpty() && !isExpanded())
        toggleHeight();
    m_form->show();
    m_form->need<QTimer>("Timer1")->start();
    m_settings.smallClockMode = 1;
}

SmallForm *SmallClockWindow::form() const
{
    return m_form.get();
}

void SmallClockWindow::raiseWindow()
{
    m_form->showNormal();
    m_form->raise();
    m_form->activateWindow();
}

bool SmallClockWindow::isExpanded() const
{
    // Works only while the title panel alone is at most 400 twips high and both panels together
    // are higher; keep that in mind when changing either panel's height.
    return m_form->height() > forms::twipsToPx(ExpandedAboveTwips);
}

void SmallClockWindow::toggleHeight()
{
    const int title = rowHeight(*m_form, "Panel3D1");
    const int twips = isExpanded() ? title : title + rowHeight(*m_form, "Panel3D2");
    m_form->setFixedHeight(forms::twipsToPx(twips));
}

void SmallClockWindow::ClockTick()
{
    // The time is read once, so the texts of one tick agree even when the minute turns meanwhile.
    const DateTime now = m_services.clock.now();
    m_form->need<Panel3D>("Panel3D1")->setCaption(cp932::toUnicode(clocktext::smallDateLine(now)));
    m_form->need<FormLabel>("Label1")->setBytes(clocktext::time12(now.hour, now.minute));
    auto *label2 = m_form->need<FormLabel>("Label2");
    // One value serves both the label and the reminder check below.
    const QByteArray t = m_reminder->timeText(now);
    label2->setBytes(t);
    m_reminder->CheckReminder(*m_list1, t, now);
}

void SmallClockWindow::returnToMainWindow()
{
    // A further double click before the queued call has run must not queue a second request.
    if (m_returning)
        return;
    m_returning = true;
    // From the event loop: the receiver may destroy this window, and with it the control
    // whose double click is being handled.
    QTimer::singleShot(0, this, [this] {
        WaitScope wait(WaitCursor::instance());
        // The slot may delete this window, after which m_returning must not be touched. The wait
        // scope is a local variable, so it still ends normally.
        const QPointer<SmallClockWindow> self(this);
        emit returnRequested();
        if (self)
            m_returning = false; // still here: a later double click asks again
    });
}

bool SmallClockWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title)
        return titleMouse(event);
    // The double click is noted but not consumed; the list still receives it.
    if (watched == m_listArea && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        returnToMainWindow();
    return QObject::eventFilter(watched, event);
}

// The window has no title bar of the system; it moves when its title is dragged. A drag is
// not a click, so it leaves the height alone.
bool SmallClockWindow::titleMouse(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        m_titlePressed = e->button() == Qt::LeftButton;
        m_dragged = false;
        // Keeps the pointer's place within the window: pressed at (500, 20) with the window at
        // (480, 10) gives (20, 10), so a pointer at (530, 25) later puts the window at (510, 15).
        m_pressOffset = e->globalPosition().toPoint() - m_form->pos();
        return false;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_titlePressed || !(e->buttons() & Qt::LeftButton))
            return false;
        const QPoint target = e->globalPosition().toPoint() - m_pressOffset;
        // Below the system's drag distance the move is left to the label and the press can still
        // become a click. The distance adds both axes: 3 across and 4 down count as 7.
        if (!m_dragged &&
            (target - m_form->pos()).manhattanLength() < QApplication::startDragDistance())
            return false;
        if (!m_dragged) {
            m_dragged = true;
            QWindow *window = m_form->windowHandle();
            // Once the window system has taken over the move, later moves must not shift the
            // window here too, so the press is forgotten. m_dragged stays set, so a release that
            // still arrives is withheld.
            if (window && window->startSystemMove()) {
                m_titlePressed = false;
                return true;
            }
        }
        m_form->move(target);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        m_titlePressed = false;
        // Returns true after a drag, which keeps the release from the label, and resets the flag
        // in the same step.
        return std::exchange(m_dragged, false);
    }
    default:
        return false;
    }
}
