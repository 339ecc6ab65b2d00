#pragma once
// The search of the schedule list by main item, sub item and year, the lines it gives, and
// what a result line stands for when it is dragged onto a day or saved as a schedule file.
//
// The criteria are the three boxes' texts as code page 932 bytes, unchanged: a text of blanks
// only is a criterion. The main item box decides the kind of lines: with an item, a line is
// the entry's date, "|" and its text (the item is the searched one); without, the whole entry
// string. In both kinds bytes 1-10 are the date and byte 11 is "|".
//
// Decided for the user: the item is compared exactly with the entry's 8-byte item field (the
// box's text blank-filled); the sub item matches only where a character of the entry starts,
// never from the middle of a double-byte character, and letter case counts.

#include "schedule/schedulefile.h"
#include "search/resultlines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class ScheduleList;

namespace search {

enum class Kind
{
    None, // every box empty: no search, no lines
    Item, // by main item (with the sub item and the year, when given)
    Sub,  // by sub item (with the year, when given)
    Year  // by year only
};

struct Criteria
{
    QByteArray item; // serCombo1
    QByteArray sub;  // serCombo2
    QByteArray year; // serCombo3

    Kind kind() const;
};

// The sub item test: true when sub occurs in s starting at a character of s (an empty sub
// occurs everywhere). Made once per search, used on every entry.
class SubMatcher
{
public:
    explicit SubMatcher(QByteArrayView sub);
    bool operator()(QByteArrayView s) const;

private:
    qsizetype find(const char *data, qsizetype n, qsizetype from) const;
    QByteArray m_sub;
};
bool containsAtCharStart(QByteArrayView s, QByteArrayView sub);

// The result lines of the criteria over list, in list order. The list is sorted as the
// result list sorts, and the lines of one search keep that order, so this is the order of
// the result list too.
ResultLines run(const ScheduleList &list, const Criteria &c);

// The lines of the year box for the current year y: blank, y, y - 1, y - 2, y + 1.
QList<QByteArray> yearChoices(int y);

// The entry string a dragged result line stands for (its date is replaced at the drop):
// without a main item the line itself; with an item of at most 8 bytes the line with that
// item put back into its field; with a longer item nothing. itemBox is the main item box's
// text unchanged.
QByteArray dragEntry(QByteArrayView line, QByteArrayView itemBox);

// The record a result line is saved as. kind is the kind of search that made the line; with
// Kind::Item the item field is the main item box's text without trailing blanks.
ScheduleRecord exportRecord(QByteArrayView line, Kind kind, QByteArrayView itemBox);

// Saves the lines as a schedule file through the atomic save; false, and an existing file
// whole, when it cannot be written.
bool exportLines(const QString &path, const ResultLines &lines, Kind kind, QByteArrayView itemBox,
                 QString *error = nullptr);

} // namespace search
