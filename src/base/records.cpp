/*
 * Splits the bytes of a data file into lines, fields and records, and puts records and damaged
 * lines back into one file. read() drives a RecordReader, whose readRecord() calls take lines from
 * lineAt() and fields from one LineFields per line. Damage costs just the first line of the
 * attempt: reading goes on at the line after it, which may begin a good record. writeBack() relies
 * on the afterRecord marks that read() leaves, so the two have to change together.
 */
#include "base/records.h"

#include "base/linescan.h"

#include <algorithm>
#include <vector>

namespace records {

qsizetype dataSize(QByteArrayView file)
{
    return file.endsWith('\x1A') ? file.size() - 1 : file.size();
}

// A CR LF pair counts as one line end, so "ab", CR LF, "cd" read from 0 gives begin 0, end 2, next
// 4. On a last line without a line end, next equals end, which is n.
Line lineAt(const char *d, qsizetype pos, qsizetype n)
{
    const qsizetype end = linescan::findLineEnd(d + pos, d + n) - d;
    qsizetype next = end;
    if (next < n)
        next += d[next] == '\r' && next + 1 < n && d[next + 1] == '\n' ? 2 : 1;
    return {pos, end, next};
}

LineFields::LineFields(QByteArrayView line)
    : m_reader(line)
{}

bool LineFields::next(FieldReader::FieldView &v)
{
    if (m_done)
        return false;
    if (m_reader.next(v)) {
        // A field that is not whole is still handed out with true; the call after it returns
        // false. The caller therefore has to ask damage() once its loop ends.
        if (v.quoted && (!v.closed || v.afterQuote)) {
            m_damage = v.closed ? Damage::AfterQuote : Damage::UnclosedQuote;
            m_done = true;
        } else {
            m_commaAtEnd = !v.endsLine;
        }
        return true;
    }
    m_done = true;
    if (!m_commaAtEnd)
        return false;
    // The reader gives no field after a closing comma, so "a,b," gets its third, empty one here.
    // With m_done set it comes just once.
    v.text = QByteArrayView();
    v.storage.clear();
    v.quoted = false;
    v.closed = true;
    v.afterQuote = false;
    v.endsLine = true;
    return true;
}

Record readRecord(const char *d, qsizetype n, qsizetype pos, int want, FieldReader::FieldView *f,
                  qsizetype stop)
{
    Record r;
    r.first = lineAt(d, pos, n);
    Line l = r.first;
    int got = 0;
    int span = 1;
    FieldReader::FieldView extra;
    for (;;) {
        if (!l.isEmpty()) {
            ++r.fieldLines;
            LineFields fields(QByteArrayView(d + l.begin, l.end - l.begin));
            for (;;) {
                // f has room for want fields only, yet a surplus has to be counted, so it goes
                // into extra.
                FieldReader::FieldView &v = got < want ? f[got] : extra;
                if (!fields.next(v))
                    break;
                ++got;
            }
            if (fields.damage() != Damage::None) {
                // Damage on a later line is not the first line's own, so the first is marked
                // FieldCount; the later line is judged anew when reading gets to it.
                r.damage = r.fieldLines == 1 ? fields.damage() : Damage::FieldCount;
                break;
            }
            // With want 3, the lines "a,b" and "c" make a record of 2 lines; "a,b" and "c,d" reach
            // 4 fields, so "a,b" is damaged and "c,d" gets its own try.
            if (got >= want) {
                if (got > want)
                    r.damage = Damage::FieldCount;
                break;
            }
        }
        if (l.next >= n) {
            r.damage = Damage::Incomplete;
            break;
        }
        if (l.next == stop) {
            r.damage = Damage::FieldCount;
            break;
        }
        l = lineAt(d, l.next, n);
        ++span;
    }
    if (r.damage != Damage::None) {
        r.next = r.first.next;
        r.lines = 1;
    } else {
        r.next = l.next;
        r.lines = span;
    }
    return r;
}

RecordReader::RecordReader(QByteArrayView data, int want)
    : m_data(data)
    , m_want(want)
{}

bool RecordReader::next(Record &r, FieldReader::FieldView *f)
{
    const char *d = m_data.data();
    const qsizetype n = m_data.size();
    // Empty lines give nothing.
    while (m_pos < n && (d[m_pos] == '\r' || d[m_pos] == '\n')) {
        m_pos = lineAt(d, m_pos, n).next;
        ++m_line;
    }
    if (m_pos >= n)
        return false;
    r = readRecord(d, n, m_pos, m_want, f, n);
    m_recordLine = m_line;
    m_pos = r.next;
    m_line += r.lines;
    return true;
}

void read(QByteArrayView file, int want, QList<KeptLine> &kept,
          const std::function<void(const FieldReader::FieldView *f)> &record)
{
    const QByteArrayView data = dataOf(file);
    RecordReader reader(data, want);
    std::vector<FieldReader::FieldView> f(size_t(std::max(want, 1)));
    Record r;
    bool recordSinceKept = false;
    while (reader.next(r, f.data())) {
        if (r.damage == Damage::None) {
            record(f.data());
            recordSinceKept = true;
            continue;
        }
        KeptLine k;
        k.bytes = reader.bytes(r.first).toByteArray();
        k.line = reader.line();
        k.damage = r.damage;
        k.afterRecord = recordSinceKept && !kept.isEmpty();
        recordSinceKept = false;
        kept.append(std::move(k));
    }
}

namespace {
bool needsRecordBetween(const KeptLine &before, const KeptLine &k, int want)
{
    return k.afterRecord && joinable(before.bytes, want) && joinable(k.bytes, want);
}
} // namespace

void writeBack(QByteArray &out, qsizetype count, const QList<KeptLine> &kept, int want,
               const std::function<void(QByteArray &out, qsizetype i)> &putRecord)
{
    qsizetype between = 0;
    for (qsizetype i = 1; i < kept.size(); ++i)
        between += needsRecordBetween(kept[i - 1], kept[i], want);
    qsizetype next = 0;
    // Records needed as separators are held back: with 5 records and 2 such gaps, records 0 to 2
    // go first, 3 and 4 between the kept lines. With fewer records than gaps, the first gaps get
    // them.
    for (const qsizetype body = count - std::min(between, count); next < body; ++next)
        putRecord(out, next);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (i > 0 && next < count && needsRecordBetween(kept[i - 1], kept[i], want))
            putRecord(out, next++);
        out.append(kept[i].bytes);
        out.append("\r\n", 2);
    }
    while (next < count)
        putRecord(out, next++);
}

bool joinable(QByteArrayView line, int want)
{
    LineFields fields(line);
    FieldReader::FieldView v;
    int count = 0;
    while (fields.next(v))
        ++count;
    return fields.damage() == Damage::None && count < want;
}

} // namespace records
