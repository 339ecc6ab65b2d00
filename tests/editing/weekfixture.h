#pragma once
// A main window with its shared state and fake services, its guards and its real week view
// and last-year panel: Label5 fills the fourteen day lists from List2, load() also the
// last-year lists (open or not).

#include "base/cp932.h"
#include "fakes/fakeservices.h"
#include "fakes/testtext.h"
#include "forms/weekform.h"
#include "mainwin/lastyearpanel.h"
#include "mainwin/weekview.h"
#include "schedule/scheduleentry.h"
#include "state/mainstate.h"
#include "state/panelguards.h"

#include <QListWidget>
#include <QTest>
#include <memory>

struct WeekFixture : FakeServices
{
    Settings settings;
    WeekForm form;
    MainState state{settings, services()};
    PanelGuards guards{form, state};
    WeekView week{form, state};
    LastYearPanel lastYearPanel{form, state};

    WeekFixture()
    {
        // Shown, so that the lists lay out their lines and take mouse events.
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qWarning("main window not exposed");
    }

    // Loads entries (date, item, text) and shows the week from `start` and the days a year
    // before it, today's list as the loading builds it.
    void load(const QList<QByteArray> &entries, const QByteArray &start = "2024/04/28")
    {
        for (const QByteArray &e : entries)
            state.List2.insert(e);
        state.List3 = state.List2.textsOf(clock.today());
        state.Label5.set(start);
        state.BuildLastYearView();
    }

    QListWidget *day(int i) const { return form.control<QListWidget>("List1", i); }
    QListWidget *lastYear(int j) const { return form.control<QListWidget>("lastList1", j); }

    static QList<QByteArray> lines(const QListWidget *list)
    {
        QList<QByteArray> out;
        for (int r = 0; r < list->count(); ++r)
            out << list->item(r)->data(Qt::UserRole).toByteArray();
        return out;
    }
    QList<QByteArray> schedule() const
    {
        QList<QByteArray> out;
        for (qsizetype i = 0; i < state.List2.size(); ++i)
            out << state.List2.entry(i);
        return out;
    }
};
