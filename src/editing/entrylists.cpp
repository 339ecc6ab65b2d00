/*
 * Finds entries by their exact bytes and turns label texts into dates. An entry begins with its
 * date, so a search is narrowed to that day's range before whole entries are compared, with
 * trailing blanks stripped on both sides. The date functions read their base afresh on each call
 * and store nothing.
 */
#include "editing/entrylists.h"

#include "base/cp932.h"
#include "base/dates.h"
#include "platform/services/clock.h"
#include "schedule/scheduleentry.h"
#include "state/mainstate.h"

namespace entrylists {

qsizetype exactIndex(const ScheduleList &list, QByteArrayView entry, qsizetype hint)
{
    const QByteArray want = cp932::rtrim(entry);
    // The hint decides between identical entries; a stale or out-of-range one falls through to the
    // search.
    if (hint >= 0 && hint < list.size() && cp932::rtrim(list.at(hint)) == want)
        return hint;
    const auto [first, last] = list.range(entry::date(want));
    for (qsizetype i = first; i < last; ++i) {
        if (cp932::rtrim(list.at(i)) == want)
            return i;
    }
    return -1;
}

void selectEntry(MainState &state, const QByteArray &entry)
{
    // A handler of this change may already have moved List2, and its position then serves as the
    // hint below.
    state.Label8.set(entry);
    if (entry.isEmpty())
        return;
    if (entry.size() <= entry::ItemPos) {
        // A date alone: the first entry of that day.
        state.List2.selectPrefix(entry);
        return;
    }
    const qsizetype i = exactIndex(state.List2, entry, state.List2.currentIndex());
    if (i >= 0) {
        state.List2.setCurrentIndex(i);
        state.List2.setTopIndex(i);
    } else {
        state.List2.selectPrefix(entry);
    }
}

bool removeTodayText(QList<QByteArray> &today, QByteArrayView text)
{
    const QByteArray plain = cp932::rtrim(text);
    const QByteArray marked = QByteArray(reminderMark) + plain;
    for (qsizetype i = 0; i < today.size(); ++i) {
        const QByteArray line = cp932::rtrim(today[i]);
        if (line == plain || line == marked) {
            // One line goes per call, so an equal text of another entry stays.
            today.removeAt(i);
            return true;
        }
    }
    return false;
}

} // namespace entrylists

namespace entrylists {

std::optional<Date> weekDay(const MainState &state, int i)
{
    const std::optional<Date> start = Date::parse(state.Label5.text());
    if (!start)
        return std::nullopt;
    // A start of 2024/04/28 and i = 3 give 2024/05/01. The range of i is not checked here.
    return start->addDays(i);
}

std::optional<Date> lastYearDay(const MainState &state, int j)
{
    const std::optional<Date> base = Date::parse(state.Label30.text());
    if (!base)
        return std::nullopt;
    return base->addDays(j);
}

QByteArray todayText(const MainState &state)
{
    return state.services.clock.today().toText();
}

} // namespace entrylists
