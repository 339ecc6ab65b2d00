#pragma once
// The main window's form and shared state with the week view, the last-year panel, the
// calendar and the clock line on fake services, the clock standing at 2024/05/02 10:00.

#include "base/cp932.h"
#include "fakes/fakeservices.h"
#include "fakes/testtext.h"
#include "forms/formlabel.h"
#include "forms/weekform.h"
#include "mainwin/calendarpanel.h"
#include "mainwin/clockline.h"
#include "mainwin/lastyearpanel.h"
#include "mainwin/weekview.h"
#include "schedule/scheduleentry.h"
#include "search/searchpanel.h"
#include "settings/settings.h"
#include "state/mainstate.h"
#include "state/panelguards.h"
#include "state/viewcolours.h"

#include <QListWidget>
#include <QStringList>

struct ViewFixture : FakeServices
{
    Settings settings;
    MainState state{settings, services()};
    WeekForm form;
    WeekView week{form, state};
    LastYearPanel last{form, state};
    CalendarPanel calendar{form, state};
    ClockLine clockLine{form, state};
    SearchPanel search{form, state};
    PanelGuards guards{form, state};

    FormLabel *label(const QString &name) { return form.control<FormLabel>(name); }
    FormLabel *label(const QString &name, int k) { return form.control<FormLabel>(name, k); }
    FormLabel *heading(int i) { return label("Label1", i); }
    FormLabel *cell(int n) { return label("calendLabel13", n); }
    QListWidget *dayList(int i) { return form.control<QListWidget>("List1", i); }

    // Adds an entry to the schedule (UTF-8 item and text).
    void add(const char *date, const char *item, const char *text)
    {
        state.List2.insert(MakeEntry(date, sj(item), sj(text)));
    }
    static QStringList lines(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // The captions of headings (or cells) first..last joined by blanks.
    QString captions(const QString &name, int first, int last)
    {
        QStringList out;
        for (int k = first; k <= last; ++k)
            out << label(name, k)->caption();
        return out.join(QLatin1Char(' '));
    }
    // Text colours as letters: R red, B blue, W the window text colour, ? other.
    QString textColours(const QString &name, int first, int last)
    {
        QString out;
        for (int k = first; k <= last; ++k) {
            const QColor c = label(name, k)->textColor();
            out += c == viewcolour::red()          ? QLatin1Char('R')
                   : c == viewcolour::blue()       ? QLatin1Char('B')
                   : c == viewcolour::windowText() ? QLatin1Char('W')
                                                   : QLatin1Char('?');
        }
        return out;
    }
};
