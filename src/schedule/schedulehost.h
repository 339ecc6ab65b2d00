#pragma once
// What the schedule file operations need of the main window, which implements it.

#include "platform/services/waitsignal.h"

#include <QByteArray>

// The waiting pointer while a file is read or written: beginWait and endWait (WaitSignal).
class ScheduleHost : public WaitSignal
{
public:
    // The current file name changed (ScheduleFiles::currentName(), which owns it; DATAFILE
    // follows it already): whatever shows the name follows it too.
    virtual void currentFileChanged() = 0;
    // The window caption (code page 932 bytes), "VELDA  [file]" while not minimized.
    virtual void setCaption(const QByteArray &caption) = 0;
    virtual void clearWeekView() = 0;     // ClearWeekView
    virtual void clearLastYearView() = 0; // ClearLastYearView
    virtual bool lastYearViewOpen() const = 0;
    virtual void buildLastYearView() = 0; // for its base date Label30
    virtual void buildWeekView() = 0;     // for its week start Label5
    // The list holds another file's entries (or the file's own anew): what was found in the
    // old ones goes.
    virtual void clearSearchResults() = 0;
    // Label8 := text; its change selects the first entry beginning with it.
    virtual void selectEntry(const QByteArray &text) = 0;
    // The two guards of the command strip: show the refusal and return false while the entry
    // input panel or the category panel is open.
    virtual bool commandAllowed() = 0;
    // Whether the user may be asked or told something now: not while a mouse button is down
    // (a drag may be under way).
    virtual bool mayAsk() const { return true; }
    // What the save after an edit found waits to be told: the save after an edit is tried
    // again a little later.
    virtual void autoSaveLater() {}
};
