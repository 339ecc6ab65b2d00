/*
 * Draws a month into 42 cells and turns clicks on them into a chosen week and a base date for the
 * date calculator. The labels hold the panel's state: handlers write label bytes, and the labels'
 * change signals run the redraw or the recalculation. User input takes effect only after
 * guardAllows agrees. A clicked cell or a jump moves the week view by writing Label5 and then
 * calling MarkChosenDay.
 */
#include "mainwin/calendarpanel.h"

#include "base/dates.h"
#include "base/holidays.h"
#include "forms/fonts.h"
#include "forms/formlabel.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "platform/services/clock.h"
#include "state/mainstate.h"
#include "state/panelslots.h"
#include "state/viewcolours.h"

#include <QEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {

QByteArray fourDigits(int year)
{
    return QByteArray::number(year).rightJustified(4, '0');
}

QByteArray twoDigits(int n)
{
    return QByteArray::number(n).rightJustified(2, '0');
}

// Reads a label as an integer, ignoring surrounding blanks; an empty or non-numeric label gives
// nullopt, so that callers can stop.
std::optional<int> number(const FormLabel *label)
{
    bool ok = false;
    const int n = label->bytes().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

CalendarPanel::CalendarPanel(WeekForm &form, MainState &state, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_state(state)
    , m_month(form.need<FormLabel>("calendLabel21"))
    , m_year(form.need<FormLabel>("calendlabel2"))
    , m_result(form.need<FormLabel>("calendLabel8"))
{
    for (int n = 0; n < 42; ++n) {
        m_cell[n] = form.need<FormLabel>("calendLabel13", n);
        connect(m_cell[n], &FormLabel::clicked, this, [this, n] { cellClicked(n); });
        connect(m_cell[n], &FormLabel::doubleClicked, this, [this, n] { cellDoubleClicked(n); });
    }
    connect(m_month, &FormLabel::changed, this, &CalendarPanel::redrawCalendar);
    connect(m_year, &FormLabel::changed, this, &CalendarPanel::redrawCalendar);
    connect(form.need<QPushButton>("calendCommand5"), &QPushButton::clicked, this,
            [this] { stepMonth(-1); });
    connect(form.need<QPushButton>("calendCommand6"), &QPushButton::clicked, this,
            [this] { stepMonth(1); });
    connect(form.need<QPushButton>("today"), &QPushButton::clicked, this,
            &CalendarPanel::todayClicked);
    connect(form.need<QScrollBar>("calendVScroll2"), &QScrollBar::valueChanged, this,
            &CalendarPanel::spinnerChanged);
    connect(form.need<QPushButton>("calendCommand2"), &QPushButton::clicked, this, [this] {
        if (guardAllows())
            panelslot::closePanel(m_form, sidepanel::calendar);
    });
    connect(form.need<QScrollBar>("calendHScroll1"), &QScrollBar::valueChanged, this,
            &CalendarPanel::offsetChanged);
    for (const char *name : {"calendLabel1", "calendLabel4", "calendLabel6", "calendLabel7"})
        connect(form.need<FormLabel>(name), &FormLabel::changed, this,
                &CalendarPanel::updateDateCalculator);
    connect(m_result, &FormLabel::changed, this,
            [this] { m_result->setBackColor(viewcolour::white()); });
    auto *jumpButton = form.need<QPushButton>("calendCommand1");
    connect(jumpButton, &QPushButton::clicked, this, &CalendarPanel::jump);
    jumpButton->installEventFilter(this);
    // The rollover below writes calendLabel3, and this connection then brings the panel to the new
    // day's month and moves the today mark.
    connect(form.need<FormLabel>("calendLabel3"), &FormLabel::changed, this,
            &CalendarPanel::currentMonth);

    // A new week start: the result no longer drives the view. A new day: the panel's date.
    state.weekRebuilt.subscribe([this] {
        if (m_result->backColor() == viewcolour::chosen())
            m_result->setBackColor(viewcolour::white());
    });
    state.dateRolledOver.subscribe([this](const QString &dateCaption) {
        m_form.need<FormLabel>("calendLabel3")->setCaption(dateCaption);
    });

    // Opening the panel shows the month last drawn: nothing to prepare.
    state.prepareCalendarPanel.set([] {});
    state.resetDateCalculator.set([this] { resetDateCalculator(); });
}

bool CalendarPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        m_result->setBackColor(viewcolour::white());
    return QObject::eventFilter(watched, event);
}

bool CalendarPanel::guardAllows()
{
    // The input panel in the right slot stands over this panel, which cannot be reached then;
    // only the one in the left slot, beside it, refuses.
    if (!panelslot::inLeftSlot(m_form.need(sidepanel::input)))
        return true;
    return m_state.inputGuardAllows();
}

// Clears what the month before left behind, since drawMonth colours only holidays and today. Texts
// and the enabled state are left to drawMonth, which sets them for all 42 cells.
void CalendarPanel::resetMonthCells()
{
    const QFont font = forms::formFont(forms::Face::TNR, 12, false);
    for (int n = 0; n < 42; ++n) {
        m_cell[n]->setFont(font);
        m_cell[n]->setBackColor(viewcolour::white());
        m_cell[n]->setTextColor(viewcolour::ofColumn(n % 7));
        m_cell[n]->setToolTip(QString());
    }
}

void CalendarPanel::drawMonth(int year, int month)
{
    const Date first = Date::fromYmd(year, month, 1);
    // Weekdays count from 1, so lead is the column of the 1st: a month starting on weekday 4 has
    // lead 3, and cells 2, 1 and 0 take the three days before it, latest first.
    const int lead = first.weekday() - 1;
    for (int n = lead - 1; n >= 0; --n) {
        m_cell[n]->setBytes(QByteArray::number(first.addDays(n - lead).day()));
        m_cell[n]->setEnabled(false);
    }
    const Date today = m_state.services.clock.today();
    const int days = first.addMonths(1).addDays(-1).day();
    const QFont dayFont = forms::formFont(forms::Face::TNR, 16, true);
    int todayCell = -1;
    for (int day = 1; day <= days; ++day) {
        const int n = lead + day - 1;
        const QString holiday = holidays::nameOf(first.addDays(day - 1));
        if (!holiday.isEmpty())
            m_cell[n]->setTextColor(viewcolour::red());
        m_cell[n]->setToolTip(holiday);
        if (first.addDays(day - 1) == today) {
            m_cell[n]->setBackColor(viewcolour::today());
            todayCell = n;
        }
        m_cell[n]->setFont(dayFont);
        m_cell[n]->setEnabled(true);
        m_cell[n]->setBytes(QByteArray::number(day));
    }
    // With lead 3 and 30 days the month fills cells 3 to 32, and cells 33 to 41 show 1 to 9. The
    // largest case, lead 6 and 31 days, ends at cell 36, so a month always fits.
    for (int n = lead + days, day = 1; n < 42; ++n, ++day) {
        m_cell[n]->setBytes(QByteArray::number(day));
        m_cell[n]->setEnabled(false);
    }
    // todayClicked reads this cell index back; a month without today stores the cell of its 1st.
    m_form.need<FormLabel>("calendLabel5")
        ->setBytes(QByteArray::number(todayCell >= 0 ? todayCell : lead));
}

void CalendarPanel::redrawCalendar()
{
    // The looks are reset even when the labels name no month; the cells then keep their old
    // numbers.
    resetMonthCells();
    const auto year = number(m_year);
    const auto month = number(m_month);
    // Between the two writes of a step across the year the labels may not yet name a month.
    if (year && month && *month >= 1 && *month <= 12 && *year > 0)
        drawMonth(*year, *month);
}

void CalendarPanel::stepMonth(int step)
{
    if (!guardAllows())
        return;
    const auto m = number(m_month);
    const auto y = number(m_year);
    if (!m || !y)
        return;
    // The month is written before the year, across the year as well.
    if (*m == (step < 0 ? 1 : 12)) {
        // From January 2024, step -1 writes 12 and then 2023: the first write redraws December
        // 2024, the second December 2023.
        m_month->setBytes(step < 0 ? "12" : "1");
        m_year->setBytes(fourDigits(*y + step));
    } else {
        m_month->setBytes(QByteArray::number(*m + step));
    }
}

void CalendarPanel::spinnerChanged(int value)
{
    if (!guardAllows())
        return;
    // The scroll bar holds an offset from the clock's year, not a year: in 2024 a value of -2
    // shows 2022. The month label stays as it is.
    m_year->setBytes(fourDigits(m_state.services.clock.today().year() + value));
}

void CalendarPanel::todayClicked()
{
    if (!guardAllows())
        return;
    // This has to come first: its redraw puts today's cell index into calendLabel5, which is read
    // below.
    showCurrentMonth();
    m_form.need<QScrollBar>("calendVScroll2")->setValue(0);
    if (const auto n = number(m_form.need<FormLabel>("calendLabel5")); n && *n >= 0 && *n < 42)
        cellClicked(*n);
}

// Undoes the earlier choice by whitening every cell but today's, which keeps its own colour even
// when it is the one chosen.
void CalendarPanel::markCell(int n)
{
    for (FormLabel *cell : m_cell) {
        if (cell->backColor() != viewcolour::today())
            cell->setBackColor(viewcolour::white());
    }
    if (m_cell[n]->backColor() != viewcolour::today())
        m_cell[n]->setBackColor(viewcolour::chosen());
}

// The enabled test runs before the guard, so a click on a neighbouring month's day brings up no
// message.
std::optional<CalendarPanel::CellDate> CalendarPanel::chooseCell(int n)
{
    // Only the days of the month shown react.
    if (!m_cell[n]->isEnabled() || !guardAllows())
        return std::nullopt;
    const auto year = number(m_year);
    const auto month = number(m_month);
    const auto day = number(m_cell[n]);
    if (!year || !month || !day)
        return std::nullopt;
    markCell(n);
    return CellDate{*year, *month, *day};
}

void CalendarPanel::cellClicked(int n)
{
    const std::optional<CellDate> d = chooseCell(n);
    if (!d)
        return;
    const QByteArray mm = twoDigits(d->month);
    const QByteArray dd = twoDigits(d->day);
    // The column is the number of days since the row's first cell: cell 17 is in column 3, so the
    // week starts three days before the clicked day.
    m_state.Label5 = Date::fromYmd(d->year, d->month, d->day).addDays(-(n % 7)).toText();
    m_state.MarkChosenDay(n % 7, 6);
    m_form.need<FormLabel>("calendLabel1")->setBytes(m_year->bytes());
    m_form.need<FormLabel>("calendLabel4")->setBytes(mm);
    m_form.need<FormLabel>("calendLabel6")->setBytes(dd);
}

// Unlike a single click, this leaves Label5 and the calculator's base alone and passes on the
// clicked date itself, not the week's start.
void CalendarPanel::cellDoubleClicked(int n)
{
    if (const std::optional<CellDate> d = chooseCell(n))
        m_state.openInputPanelFromCalendar(Date::fromYmd(d->year, d->month, d->day).toText(),
                                           n % 7);
}

void CalendarPanel::offsetChanged(int value)
{
    if (!guardAllows())
        return;
    m_form.need<FormLabel>("calendLabel7")->setBytes(QByteArray::number(value));
}

void CalendarPanel::updateDateCalculator()
{
    const auto year = number(m_form.need<FormLabel>("calendLabel1"));
    const auto month = number(m_form.need<FormLabel>("calendLabel4"));
    const auto day = number(m_form.need<FormLabel>("calendLabel6"));
    const auto offset = number(m_form.need<FormLabel>("calendLabel7"));
    if (!year || !month || !day || !offset)
        return;
    // The offset is added to the day before the date is made, so day 28 with offset 10 asks for
    // day 38 and relies on fromYmd to carry it into the next month.
    m_result->setBytes(Date::fromYmd(*year, *month, *day + *offset).toText());
}

void CalendarPanel::resetDateCalculator()
{
    const Date today = m_state.services.clock.today();
    {
        // With the signal let through, offsetChanged would ask the guard during a mere reset; the
        // offset label is written directly below instead.
        const QSignalBlocker blocker(m_form.need<QScrollBar>("calendHScroll1"));
        m_form.need<QScrollBar>("calendHScroll1")->setValue(0);
    }
    m_form.need<FormLabel>("calendLabel1")->setBytes(fourDigits(today.year()));
    m_form.need<FormLabel>("calendLabel4")->setBytes(twoDigits(today.month()));
    m_form.need<FormLabel>("calendLabel6")->setBytes(twoDigits(today.day()));
    m_form.need<FormLabel>("calendLabel7")->setBytes("0");
}

void CalendarPanel::jump()
{
    if (!guardAllows())
        return;
    const auto result = Date::parse(m_result->bytes());
    if (!result)
        return;
    m_state.Label5 = result->weekStart().toText();
    m_state.MarkChosenDay(result->weekday() - 1, 6);
    // Colouring comes last, because a weekRebuilt raised by the write to Label5 turns a chosen
    // result white again.
    m_result->setBackColor(viewcolour::chosen());
}

void CalendarPanel::showCurrentMonth()
{
    const Date today = m_state.services.clock.today();
    m_year->setBytes(fourDigits(today.year()));
    m_month->setBytes(QByteArray::number(today.month()));
    // Called directly because on a new day within the same month both labels keep their bytes, yet
    // the today mark has to move.
    redrawCalendar();
}

void CalendarPanel::currentMonth()
{
    showCurrentMonth();
    for (int n = 0; n < 42; ++n) {
        if (m_cell[n]->backColor() == viewcolour::today()) {
            m_form.need<FormLabel>("calendLabel5")->setBytes(QByteArray::number(n));
            break;
        }
    }
}
