#include "schedule/schedulefile.h"

#include "base/fields.h"
#include "platform/atomicsave.h"
#include "schedule/scheduleentry.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool hasLineBreak(const FieldReader::Field &f)
{
    return !f.closed || (f.quoted && (f.text.contains('\r') || f.text.contains('\n')));
}
} // namespace

bool isOldDateField(QByteArrayView f)
{
    return f.size() == 8 && isDigit(f[0]) && isDigit(f[1]) && f[2] == '/' && isDigit(f[3]) &&
           isDigit(f[4]) && f[5] == '/' && isDigit(f[6]) && isDigit(f[7]);
}

ScheduleReadResult readScheduleData(QByteArrayView data, ScheduleList &list)
{
    using Kind = ScheduleReadNote::Kind;
    ScheduleReadResult result;
    result.opened = true;
    result.fileSize = data.size();
    // Entry strings are about as long as their lines; a little more for padded items.
    list.reserveBytes(data.size() + data.size() / 8 + 64);

    FieldReader reader(data);
    FieldReader::Field f[3];
    bool startsLine = true; // the next field is the first of its line
    for (;;) {
        int got = 0;
        bool aligned = startsLine;
        while (got < 3 && reader.next(f[got])) {
            if (got < 2 && f[got].endsLine)
                aligned = false;
            startsLine = f[got].endsLine;
            ++got;
        }
        if (got == 0)
            break;
        const int line = f[0].line;
        if (got < 3) {
            OddRecord r{OddRecord::Kind::Incomplete, line, {}};
            for (int i = 0; i < got; ++i)
                r.fields.append(f[i].text);
            list.addOddRecord(std::move(r));
            result.notes.append({Kind::Incomplete, line});
            break;
        }
        ++result.records;
        if (!aligned || !f[2].endsLine)
            result.notes.append({Kind::FieldsAcrossLines, line});

        std::optional<OddRecord::Kind> odd;
        if (hasLineBreak(f[0]) || hasLineBreak(f[1]) || hasLineBreak(f[2]))
            odd = OddRecord::Kind::LineBreak;
        else if (f[0].text.size() != entry::DateLength && !isOldDateField(f[0].text))
            odd = OddRecord::Kind::OddDate;
        else if (f[1].text.size() > entry::ItemLength)
            odd = OddRecord::Kind::LongItem;
        if (odd) {
            list.addOddRecord({*odd, line, {f[0].text, f[1].text, f[2].text}});
            result.notes.append({*odd == OddRecord::Kind::LineBreak ? Kind::LineBreak
                                 : *odd == OddRecord::Kind::OddDate ? Kind::OddDate
                                                                    : Kind::LongItem,
                                 line});
            continue;
        }
        if (f[0].text.size() == 8) {
            result.notes.append({Kind::OldDate, line});
            const char century[2] = {'1', '9'};
            QByteArray date(century, 2);
            date.append(f[0].text);
            list.appendUnsorted(date, f[1].text, f[2].text);
        } else {
            list.appendUnsorted(f[0].text, f[1].text, f[2].text);
        }
    }
    list.finishLoading();
    return result;
}

ScheduleReadResult ReadScheduleFile(const QString &path, ScheduleList &list,
                                    const std::function<void(qint64 size)> &beforeReading)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        list.finishLoading();
        return {};
    }
    if (beforeReading)
        beforeReading(file.size());
    const QByteArray data = file.readAll();
    const bool whole = file.error() == QFileDevice::NoError;
    file.close();
    ScheduleReadResult result = readScheduleData(data, list);
    // A read error keeps what was read, as a failing read always has.
    result.opened = whole;
    return result;
}

namespace {
QByteArrayView itemField(QByteArrayView e, bool trimItem)
{
    QByteArrayView item = entry::item(e);
    if (trimItem) {
        while (!item.isEmpty() && item.back() == ' ')
            item.chop(1);
    }
    return item;
}
} // namespace

namespace {

// Puts one line at p; it needs room for 2 * (the fields' bytes) + 10. Returns the end.
char *putRecord(char *p, const ScheduleRecord &r)
{
    p = fields::putQuoted(p, r.date);
    *p++ = ',';
    p = fields::putQuoted(p, r.item);
    *p++ = ',';
    p = fields::putQuoted(p, r.text);
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

// Pieces of about 1 MB, so the buffer stays warm and the file is never whole in memory.
constexpr qsizetype pieceBytes = 1 << 20;

// Appends the lines of the entries from `index` on until `out` holds at least `limit` bytes
// or the list ends; the records kept aside follow the last entry as they were read. Returns
// false once everything is written.
bool appendLines(QByteArray &out, const ScheduleList &list, bool trimItem, qsizetype &index,
                 qsizetype limit)
{
    qsizetype pos = out.size();
    while (index < list.size() && pos < limit) {
        const QByteArrayView e = list.at(index++);
        // Room for the worst case, every byte a doubled quote.
        const qsizetype worst = 2 * e.size() + 10;
        if (pos + worst > out.size())
            out.resize(std::max(out.size() + out.size() / 2, pos + worst));
        char *p =
            putRecord(out.data() + pos, {entry::date(e), itemField(e, trimItem), entry::text(e)});
        pos = p - out.constData();
    }
    out.resize(pos);
    if (index < list.size())
        return true;
    for (const OddRecord &r : list.oddRecords()) {
        for (qsizetype i = 0; i < r.fields.size(); ++i) {
            if (i > 0)
                out.append(',');
            fields::appendQuoted(out, r.fields[i]);
        }
        out.append("\r\n", 2);
    }
    return false;
}

} // namespace

QByteArray scheduleFileData(const ScheduleList &list, bool trimItem)
{
    QByteArray out;
    qsizetype index = 0;
    appendLines(out, list, trimItem, index, std::numeric_limits<qsizetype>::max());
    return out;
}

bool WriteScheduleFile(const QString &path, const ScheduleList &list, bool trimItem, QString *error)
{
    qsizetype index = 0;
    return atomicSave(
        path,
        [&](QByteArray &piece) {
            piece.reserve(pieceBytes + 4096);
            return appendLines(piece, list, trimItem, index, pieceBytes);
        },
        error);
}

bool WriteRecordFile(const QString &path, qsizetype count,
                     const std::function<ScheduleRecord(qsizetype i)> &record, QString *error)
{
    qsizetype index = 0;
    return atomicSave(
        path,
        [&](QByteArray &piece) {
            piece.reserve(pieceBytes + 4096);
            qsizetype pos = 0;
            while (index < count && pos < pieceBytes) {
                const ScheduleRecord r = record(index++);
                const qsizetype worst = 2 * (r.date.size() + r.item.size() + r.text.size()) + 10;
                if (pos + worst > piece.size())
                    piece.resize(std::max(piece.size() + piece.size() / 2, pos + worst));
                pos = putRecord(piece.data() + pos, r) - piece.constData();
            }
            piece.resize(pos);
            return index < count;
        },
        error);
}

const char *noteKindName(ScheduleReadNote::Kind kind)
{
    switch (kind) {
    case ScheduleReadNote::Kind::OldDate:
        return "old date form YY/MM/DD, read as 19YY/MM/DD";
    case ScheduleReadNote::Kind::OddDate:
        return "date field neither YYYY/MM/DD nor YY/MM/DD, kept aside unchanged";
    case ScheduleReadNote::Kind::LongItem:
        return "item field longer than 8 bytes, kept aside unchanged";
    case ScheduleReadNote::Kind::LineBreak:
        return "line break inside a field (unbalanced quote), kept aside unchanged";
    case ScheduleReadNote::Kind::Incomplete:
        return "incomplete last record (fewer than three fields), kept aside unchanged";
    case ScheduleReadNote::Kind::FieldsAcrossLines:
        return "fields of one entry are spread over more than one line";
    }
    return "";
}
