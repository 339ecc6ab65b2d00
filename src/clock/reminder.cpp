#include "clock/reminder.h"

#include "base/cp932.h"
#include "clock/reminderlist.h"
#include "platform/services/notifier.h"
#include "platform/services/prompter.h"
#include "platform/services/soundplayer.h"
#include "settings/settings.h"

namespace {

constexpr long long minutesPerDay = 24 * 60;

long long minuteOf(const DateTime &t)
{
    return (long long)t.date.days().time_since_epoch().count() * minutesPerDay + t.hour * 60 +
           t.minute;
}

const QString AlarmTitle = QStringLiteral("VELDA alarm");
// The text says five minutes whatever beforetime is.
const QString AlarmText = QStringLiteral("予定があります｡５分前です｡");

} // namespace

Reminder::Reminder(const Settings &settings, Prompter &prompter, SoundPlayer &sound,
                   Notifier &notifier)
    : m_settings(settings)
    , m_prompter(prompter)
    , m_sound(sound)
    , m_notifier(notifier)
    , m_alive(std::make_shared<int>(0))
{}

Reminder::~Reminder() = default;

QByteArray Reminder::timeText(const DateTime &now) const
{
    return clocktext::time12After(now.hour, now.minute, m_settings.beforetime);
}

void Reminder::collectDue(const QByteArray &t, const DateTime &now)
{
    const long long minute = minuteOf(now);
    const long long target = minute + m_settings.beforetime;
    if (m_lastMinute && minute < *m_lastMinute) {
        // The clock went back: those minutes come round again.
        m_due.clear();
    } else if (m_lastMinute) {
        // Reminder minutes no check has looked for: those of minutes no check has seen, and,
        // after the lead time has grown, those between the old and the new reminder time,
        // whose entries' time has not come yet. A day's worth holds every time text once.
        const long long first = std::max(m_lastTarget + 1, target - minutesPerDay);
        for (long long k = first; k < target; ++k) {
            const int ofDay = int((k % minutesPerDay + minutesPerDay) % minutesPerDay);
            const QByteArray missed = clocktext::time12After(ofDay / 60, ofDay % 60, 0);
            if (!m_due.contains(missed))
                m_due.append(missed);
        }
    }
    if (!t.isEmpty() && !m_due.contains(t))
        m_due.append(t);
    m_lastMinute = minute;
    m_lastTarget = target;
}

bool Reminder::isDue(const QByteArray &line) const
{
    for (const QByteArray &t : m_due) {
        if (line.startsWith(t))
            return true;
    }
    return false;
}

qsizetype Reminder::firstDue(const ReminderList &list) const
{
    for (qsizetype i = 0; i < list.count(); ++i) {
        if (isDue(list.line(i)))
            return i;
    }
    return -1;
}

void Reminder::dropSettled(const ReminderList &list)
{
    m_due.removeIf([&](const QByteArray &t) {
        for (qsizetype i = 0; i < list.count(); ++i) {
            if (list.line(i).startsWith(t))
                return false;
        }
        return true;
    });
}

namespace {

// A relative sound name lies beside velda.ini, as every file name of the settings does, not
// in whatever folder the last file dialog made current.
QString soundFile(const Settings &s, const QByteArray &name)
{
    return s.settingsPath.isEmpty() || name.isEmpty() ? cp932::toUnicode(name)
                                                      : settingsFilePath(s, name);
}

} // namespace

bool Reminder::CheckReminder(ReminderList &list, const QByteArray &t, const DateTime &now)
{
    if (m_open)
        return false;
    collectDue(t, now);
    const qsizetype i = firstDue(list);
    if (i < 0) {
        m_due.clear();
        return false;
    }
    const QByteArray line = list.line(i);
    m_sound.play(soundFile(m_settings, m_settings.alarmfile));
    // Before the message, which waits for OK: the notification reaches a user whose window
    // is behind others or on another desktop.
    m_notifier.notify(AlarmTitle, cp932::toUnicode(line));

    const std::weak_ptr<int> alive = m_alive;
    m_open = true;
    m_prompter.message({AlarmTitle, AlarmText + QLatin1Char('\n') + cp932::toUnicode(line),
                        Prompter::Buttons::Ok, Prompter::Icon::Exclamation, Prompter::Answer::Ok});
    if (alive.expired())
        return true; // the window went while its message was open
    m_open = false;

    // Nothing should have changed the list under the modal message; if it did, mark the line
    // where it is now, or not at all.
    qsizetype at = i < list.count() && list.line(i) == line ? i : -1;
    for (qsizetype k = 0; at < 0 && k < list.count(); ++k) {
        if (list.line(k) == line)
            at = k;
    }
    if (at >= 0)
        list.setLine(at, Mark + line);
    dropSettled(list);
    return true;
}

void Reminder::HourlyChime(const QByteArray &clockText)
{
    if (clockText.endsWith("00") && m_settings.clockset == "ON") {
        m_sound.play(soundFile(m_settings, m_settings.clockfile));
        m_notifier.notify(QStringLiteral("VELDA"), cp932::toUnicode(clockText.trimmed()));
    }
}
