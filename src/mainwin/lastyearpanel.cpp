#include "mainwin/lastyearpanel.h"

#include "base/cp932.h"
#include "base/dates.h"
#include "forms/bytelist.h"
#include "forms/formlabel.h"
#include "forms/weekform.h"
#include "schedule/scheduleentry.h"
#include "state/mainstate.h"
#include "state/panelslots.h"

#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>

LastYearPanel::LastYearPanel(WeekForm &form, MainState &state, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_state(state)
    , m_years(form.need<QScrollBar>("HScroll1"))
    , m_days(form.need<QScrollBar>("HScroll2"))
{
    for (int j = 0; j < 7; ++j) {
        m_day[j] = form.need<FormLabel>("lastLabel1", j);
        m_list[j] = form.need<QListWidget>("lastList1", j);
    }
    state.Label30.onChange([this] { baseChanged(); });
    connect(m_years, &QScrollBar::valueChanged, this, &LastYearPanel::yearOffsetChanged);
    connect(m_days, &QScrollBar::valueChanged, this, &LastYearPanel::dayOffsetChanged);

    state.BuildLastYearView.set([this] {
        if (const auto base = Date::parse(m_state.Label30.text()))
            build(*base);
    });
    state.ClearLastYearView.set([this] { clear(); });
    state.refillLastYearView.set([this] {
        clear();
        if (m_shown)
            build(*m_shown);
    });
}

void LastYearPanel::build(const Date &start)
{
    WaitScope wait(m_state);
    m_shown = start;
    const ScheduleList &list = m_state.List2;
    for (int j = 0; j < 7; ++j) {
        const Date d = start.addDays(j);
        if (j == 0)
            m_form.need<FormLabel>("lastLabel3")->setBytes(d.toText().first(7));
        m_day[j]->setBytes(QByteArray::number(d.day()));
        // To assistive technology the heading and the list say which day they are, as the
        // week view's do.
        const QString day = QString::fromLatin1(d.toText());
        m_day[j]->setAccessibleName(day);
        m_list[j]->setAccessibleName(day + QStringLiteral(" の予定"));
        const auto [first, last] = list.dayRange(d);
        for (qsizetype k = first; k < last; ++k)
            bytelist::append(m_list[j], entry::dayLine(list.at(k)).toByteArray());
    }
}

void LastYearPanel::clear()
{
    for (QListWidget *l : m_list)
        l->clear();
}

void LastYearPanel::setLabel34()
{
    const auto base = Date::parse(m_state.Label30.text());
    if (!base)
        return;
    m_state.Label34 = base->addYears(m_years->value()).addDays(m_days->value()).toText();
}

void LastYearPanel::baseChanged()
{
    // A new week start puts the offsets back to 0 (the day offset only when the year offset
    // was moved). The rebuild that set the base refills an open panel itself, so this asks no
    // guard and fills nothing.
    if (m_years->value() != 0) {
        const QSignalBlocker years(m_years);
        const QSignalBlocker days(m_days);
        m_years->setValue(0);
        m_days->setValue(0);
        setLabel34();
    }
}

void LastYearPanel::yearOffsetChanged()
{
    {
        // The day offset goes back to 0 with the year offset; one refill serves both.
        const QSignalBlocker days(m_days);
        m_days->setValue(0);
    }
    setLabel34();
    refillAfterGuards();
}

void LastYearPanel::dayOffsetChanged()
{
    setLabel34();
    refillAfterGuards();
}

void LastYearPanel::refillAfterGuards()
{
    // A closed panel's scroll bars are only ever moved by the program (the panel's close puts
    // them back to 0): nothing to refill and nothing to refuse.
    QWidget *panel = m_form.need(sidepanel::lastYear);
    if (!panelslot::isOpen(panel) || !m_state.guardsAllow())
        return;
    clear();
    if (const auto first = Date::parse(m_state.Label34.text()))
        build(*first);
    panelslot::bringToFront(panel);
}
