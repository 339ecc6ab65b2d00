#pragma once
// The reminder and the hourly chime of a clock window. An entry text that begins with the
// time lying `beforetime` minutes ahead is announced with the alarm sound and a message, then
// marked "OK.. " in its list so that it never comes again; a desktop notification goes with
// the reminder and the chime. No widgets here.
//
// Beyond the plain per-tick rule, a tick that finds whole minutes skipped since the last
// check (the machine slept, the clock jumped forward, or a reminder message stayed open)
// announces the entries whose reminder minute fell in that gap, one per tick, instead of
// missing them. Lines of a minute that are not reached within it stay due until announced.
// So does a longer lead time: the entries whose new reminder time has passed but whose own
// time has not come are announced at the next ticks.

#include "base/dates.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <optional>

class ReminderList;
class Notifier;
class Prompter;
class SoundPlayer;
struct Settings;

class Reminder
{
public:
    Reminder(const Settings &settings, Prompter &prompter, SoundPlayer &sound, Notifier &notifier);
    ~Reminder();
    Reminder(const Reminder &) = delete;
    Reminder &operator=(const Reminder &) = delete;

    // The mark put in front of an announced line.
    static constexpr char Mark[] = "OK.. ";

    // The reminder time text: now's hour and minute plus beforetime, as "AM/PMh:nn".
    QByteArray timeText(const DateTime &now) const;

    // One tick's check of `list` for the reminder time text `t` of `now`: announces and marks
    // at most one line. Does nothing while an announcement of this reminder is still open
    // (ticks go on inside the message's event loop). True when a line was announced; the
    // caller must not touch this object afterwards when it may have been destroyed meanwhile.
    bool CheckReminder(ReminderList &list, const QByteArray &t, const DateTime &now);

    // A new clock text: the chime file when the text ends in "00" and clockset is "ON".
    void HourlyChime(const QByteArray &clockText);

    bool messageOpen() const { return m_open; }

private:
    void collectDue(const QByteArray &t, const DateTime &now);
    bool isDue(const QByteArray &line) const;
    qsizetype firstDue(const ReminderList &list) const;
    void dropSettled(const ReminderList &list);

    const Settings &m_settings;
    Prompter &m_prompter;
    SoundPlayer &m_sound;
    Notifier &m_notifier;
    bool m_open = false;
    std::optional<long long> m_lastMinute; // minute of the last check, counted from 1970
    long long m_lastTarget = 0;            // its reminder minute (beforetime later)
    QList<QByteArray> m_due;               // reminder time texts still looked for
    std::shared_ptr<int> m_alive;
};
