#pragma once
// A main window with its shared state and fake services, and a small stand-in for the week
// view: Label5 fills the fourteen day lists from List2 (each line with its bytes, as the week
// view does) and Label30 the last-year lists.

#include "base/cp932.h"
#include "fakes/fakecalculatorlauncher.h"
#include "fakes/fakeclipboard.h"
#include "fakes/fakeclock.h"
#include "fakes/fakeprompter.h"
#include "fakes/fakeserialport.h"
#include "fakes/fakesoundplayer.h"
#include "fakes/fakewaiter.h"
#include "forms/weekform.h"
#include "mainwin/mainstate.h"
#include "mainwin/panelguards.h"
#include "schedule/scheduleentry.h"

#include <QListWidget>
#include <QTest>
#include <memory>

struct WeekFixture
{
    Settings settings;
    FakePrompter prompter;
    FakeClock clock{DateTime{Date::fromYmd(2024, 5, 2), 10, 0, 0}};
    FakeClipboard clipboard;
    FakeSoundPlayer sound;
    FakeCalculatorLauncher calculator;
    FakeSerialPort serialPort;
    FakeWaiter wait;
    WeekForm form;
    MainState state{settings,
                    Services{prompter, clock, clipboard, sound, calculator, serialPort, wait}};
    PanelGuards guards{form, state};

    WeekFixture()
    {
        state.BuildWeekView.set([this] { fillDays(); });
        state.Label5.onChange([this] { state.BuildWeekView(); });
        state.Label30.onChange([this] { fillLastYear(); });
        // Shown, so that the lists lay out their lines and take mouse events.
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qWarning("main window not exposed");
    }

    static QByteArray sj(const QString &s) { return cp932::fromUnicode(s).value(); }

    // Loads entries (date, item, text) and shows the week from `start`, today's list as the
    // loading builds it.
    void load(const QList<QByteArray> &entries, const QByteArray &start = "2024/04/28")
    {
        for (const QByteArray &e : entries)
            state.List2.insert(e);
        state.List3 = state.List2.textsOf(clock.today());
        state.Label5.set(start);
        state.Label30.set(Date::parse(start)->addYears(-1).toText());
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

private:
    void fillList(QListWidget *list, const Date &d)
    {
        list->clear();
        const auto [first, last] = state.List2.dayRange(d);
        for (qsizetype i = first; i < last; ++i) {
            const QByteArray line = entry::dayLine(state.List2.at(i)).toByteArray();
            auto *item = new QListWidgetItem(cp932::toUnicode(line));
            item->setData(Qt::UserRole, line);
            list->addItem(item);
        }
    }
    void fillDays()
    {
        const std::optional<Date> start = Date::parse(state.Label5.text());
        for (int i = 0; start && i < 14; ++i)
            fillList(day(i), start->addDays(i));
    }
    void fillLastYear()
    {
        const std::optional<Date> base = Date::parse(state.Label30.text());
        for (int j = 0; base && j < 7; ++j)
            fillList(lastYear(j), base->addDays(j));
    }
};
