/*
 * Stands in for the main window when schedule operations run in a test. Calls that would change
 * the window only raise a counter or keep their last argument, and queries answer from public
 * fields the test sets beforehand. Selecting an entry also moves the current entry of the real
 * list, so tests can check both.
 */
#pragma once
#include "schedule/schedulehost.h"
#include "schedule/schedulelist.h"

// Records what the operations asked of the main window; Label8 selects in the list.
class FakeScheduleHost : public ScheduleHost
{
public:
    explicit FakeScheduleHost(ScheduleList &list)
        : m_list(list)
    {}
    void currentFileChanged() override {}
    void setCaption(const QByteArray &c) override { caption = c; }
    void clearWeekView() override { ++weekCleared; }
    void clearLastYearView() override { ++lastYearCleared; }
    void clearSearchResults() override { ++searchCleared; }
    bool lastYearViewOpen() const override { return lastYearOpen; }
    void buildLastYearView() override { ++lastYearBuilt; }
    void buildWeekView() override { ++weekBuilt; }
    void selectEntry(const QByteArray &text) override
    {
        label8 = text;
        m_list.selectPrefix(text);
    }
    bool commandAllowed() override { return allowed; }
    // Goes up and down in pairs, so 0 after an operation means each wait was ended.
    void beginWait() override { ++waiting; }
    void endWait() override { --waiting; }

    QByteArray caption;
    QByteArray label8;
    int weekCleared = 0, lastYearCleared = 0, searchCleared = 0, lastYearBuilt = 0, weekBuilt = 0,
        waiting = 0;
    bool lastYearOpen = false;
    bool allowed = true;

private:
    // Not owned: the list must outlive this host.
    ScheduleList &m_list;
};
