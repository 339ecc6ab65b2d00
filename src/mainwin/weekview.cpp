#include "mainwin/weekview.h"

#include "base/cp932.h"
#include "base/dates.h"
#include "base/holidays.h"
#include "forms/bytelist.h"
#include "forms/formlabel.h"
#include "forms/formshape.h"
#include "forms/weekform.h"
#include "platform/services/clock.h"
#include "schedule/scheduleentry.h"
#include "state/mainstate.h"
#include "state/panelslots.h"
#include "state/viewcolours.h"

#include <QListWidget>

namespace {

QByteArray dayNumber(const Date &d)
{
    return QByteArray::number(d.day());
}

} // namespace

WeekView::WeekView(WeekForm &form, MainState &state, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_state(state)
{
    for (int i = 0; i < 14; ++i) {
        m_heading[i] = form.need<FormLabel>("Label1", i);
        m_list[i] = form.need<QListWidget>("List1", i);
    }
    state.Label6.onChange([this] { pivotChanged(); });
    state.Label5.onChange([this] { rebuild(); });
    for (int k = 0; k < 4; ++k)
        connect(form.need<FormLabel>("Label16", k), &FormLabel::clicked, this,
                [this, k] { arrowClicked(k); });
    for (int k = 0; k < 24; ++k) {
        auto *tab = form.need<FormLabel>("label9", k);
        tab->setCommand(true);
        connect(tab, &FormLabel::clicked, this, [this, k] { monthClicked(k); });
    }
    auto *dateLabel = form.need<FormLabel>("Label17");
    connect(dateLabel, &FormLabel::clicked, this, &WeekView::dateLabelClicked);
    connect(dateLabel, &FormLabel::changed, this, &WeekView::rollover);

    state.BuildWeekView.set([this] {
        if (const auto start = Date::parse(m_state.Label5.text()))
            build(*start);
    });
    state.ClearWeekView.set([this] { clear(); });
    state.MarkChosenDay.set([this](int day, int last) { markChosenDay(day, last); });
}

void WeekView::pivotChanged()
{
    const QByteArray &pivot = m_state.Label6.text();
    if (pivot.isEmpty())
        return;
    // A pivot that is no date leaves the view where it is.
    if (const auto d = Date::parse(pivot))
        m_state.Label5 = d->weekStart().toText();
}

void WeekView::rebuild()
{
    const QByteArray start = m_state.Label5.text();
    const auto startDate = start.size() == 10 ? Date::parse(start) : std::nullopt;
    if (startDate) {
        // Whatever set the week start (an arrow, a month number, the date line, the calendar,
        // the search), the pivot stays inside the week shown: a pivot left on another week
        // would make the next arrow or month number that computes its old text change nothing.
        const auto pivot = Date::parse(m_state.Label6.text());
        if (!pivot || pivot->weekStart() != *startDate)
            m_state.Label6 = start;
        // Its change puts the year offset of the last-year panel back to 0.
        m_state.Label30 = startDate->addYears(-1).toText();
        clear();
        m_state.ClearLastYearView();
        m_state.List2.selectPrefix(QByteArrayView(start).first(7));
        if (panelslot::isOpen(m_form.need(sidepanel::lastYear)))
            m_state.BuildLastYearView();
        build(*startDate);
    }
    // The calendar's result and the search's date no longer drive the view.
    m_state.weekRebuilt();
}

void WeekView::clear()
{
    for (int i = 0; i < 14; ++i) {
        m_heading[i]->setBackColor(viewcolour::windowBackground());
        m_heading[i]->setTextColor(viewcolour::ofColumn(i % 7));
        m_heading[i]->setToolTip(QString());
        m_list[i]->clear();
    }
}

void WeekView::build(const Date &start)
{
    WaitScope wait(m_state);
    const Date today = m_state.services.clock.today();
    const ScheduleList &list = m_state.List2;
    for (int i = 0; i < 14; ++i) {
        const Date d = start.addDays(i);
        const QByteArray text = d.toText();
        if (i == 0) {
            m_form.need<FormLabel>("Label3")->setBytes(text.first(7));
            // Months up to the one of the first day shown are reached (left margin), the
            // later ones lie ahead (right margin).
            const int n = d.month();
            for (int m = 1; m <= 12; ++m) {
                const bool reached = m <= n;
                m_form.need<FormShape>("Shape1", m - 1)->setVisible(reached);
                m_form.need<FormShape>("Shape3", m - 1)->setVisible(!reached);
                m_form.need<FormLabel>("label9", m - 1)->setVisible(reached);
                auto *ahead = m_form.need<FormLabel>("label9", m + 11);
                ahead->setVisible(!reached);
                ahead->setEnabled(!reached);
            }
        } else if (i == 7) {
            m_form.need<FormLabel>("Label4")->setBytes(text.first(7));
        }
        // Each day is looked up in its own year, so a view across New Year is right in both.
        const QString holiday = holidays::nameOf(d);
        if (!holiday.isEmpty())
            m_heading[i]->setTextColor(viewcolour::red());
        m_heading[i]->setToolTip(holiday);
        if (d == today)
            m_heading[i]->setBackColor(viewcolour::today());
        m_heading[i]->setBytes(dayNumber(d));
        // To assistive technology the heading and the list say which day they are.
        const QString day = QString::fromLatin1(text);
        m_heading[i]->setAccessibleName(day);
        m_heading[i]->setAccessibleDescription(holiday);
        m_list[i]->setAccessibleName(day + QStringLiteral(" の予定"));

        // The day's entries stand together in the sorted list: a binary search finds them.
        const auto [first, last] = list.dayRange(d);
        for (qsizetype k = first; k < last; ++k)
            bytelist::append(m_list[i], entry::dayLine(list.at(k)).toByteArray());
    }
}

void WeekView::markChosenDay(int day, int last)
{
    for (int i = 0; i <= last && i < 14; ++i) {
        if (m_heading[i]->backColor() != viewcolour::today())
            m_heading[i]->setBackColor(viewcolour::white());
    }
    if (day < 0 || day >= 14)
        return;
    if (m_heading[day]->backColor() != viewcolour::today())
        m_heading[day]->setBackColor(viewcolour::chosen());
}

void WeekView::arrowClicked(int k)
{
    if (!m_state.guardsAllow())
        return;
    const auto start = Date::parse(m_state.Label5.text());
    if (!start)
        return;
    static constexpr int years[4] = {-1, 0, 0, 1};
    static constexpr int days[4] = {0, -7, 7, 0};
    m_state.Label6 = start->addYears(years[k]).addDays(days[k]).toText();
}

void WeekView::monthClicked(int k)
{
    if (!m_state.guardsAllow())
        return;
    const QByteArray shown = m_form.need<FormLabel>("Label3")->bytes();
    bool ok = false;
    const int year = shown.left(4).toInt(&ok);
    if (!ok)
        return;
    m_state.Label6 = Date::fromYmd(year, k % 12 + 1, 1).toText();
}

void WeekView::dateLabelClicked()
{
    if (!m_state.guardsAllow())
        return;
    m_state.Label5 = m_state.services.clock.today().weekStart().toText();
}

void WeekView::rollover()
{
    const Date today = m_state.services.clock.today();
    // A view of another week moves to the current week and marks today as it is rebuilt.
    m_state.Label6 = today.toText();
    // Nothing was rebuilt when the current week was already shown (also when the pivot had
    // been put on the new date before midnight): today's mark moves to its heading here.
    if (const auto start = Date::parse(m_state.Label5.text())) {
        for (int i = 0; i < 14; ++i) {
            if (start->addDays(i) == today)
                m_heading[i]->setBackColor(viewcolour::today());
            else if (m_heading[i]->backColor() == viewcolour::today())
                m_heading[i]->setBackColor(viewcolour::windowBackground());
        }
    }
    m_state.dateRolledOver(m_form.need<FormLabel>("Label17")->caption());
}
