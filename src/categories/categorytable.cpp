/*
 * Holds the slot texts in memory and converts them to and from a quoted text file. Loading sorts
 * each non-empty line into slots or a list of kept lines, and the file image writes both back, so
 * lines that gave no slot survive a save. Loading also notes whether the file was readable, which
 * saving consults before it writes.
 */
#include "categories/categorytable.h"

#include "base/cp932.h"
#include "base/fields.h"
#include "base/records.h"
#include "platform/files/atomicsave.h"

void CategoryTable::clear()
{
    // The note about an unreadable file stays, so an emptied table still cannot overwrite that
    // file.
    for (QByteArray &s : m_slots)
        s.clear();
    m_kept.clear();
}

QList<QByteArray> CategoryTable::used(int first) const
{
    QList<QByteArray> out;
    for (int k = first; k < first + HalfCount; ++k) {
        if (!m_slots[k].isEmpty())
            out.append(m_slots[k]);
    }
    return out;
}

void CategoryTable::setHalf(int first, const QList<QByteArray> &lines)
{
    // Runs over the slots, not the lines: three sub items fill 20 to 22 and empty 23 to 39.
    for (int k = 0; k < HalfCount; ++k)
        m_slots[first + k] = k < lines.size() ? lines[k] : QByteArray();
}

void CategoryTable::load(const QString &path)
{
    clear();
    const DataFileRead file = readDataFile(path);
    m_unreadable.noteRead(path, file);
    if (!file.read())
        return;
    // Each line's whole fields fill the next slots (a hand-written line with commas gives
    // several). A damaged line, and a line after the table is full, is kept as its bytes.
    const QByteArrayView data = records::dataOf(file.data);
    const char *d = data.data();
    const qsizetype n = data.size();
    int k = 0;
    int lineNo = 0;
    for (qsizetype pos = 0; pos < n;) {
        const records::Line line = records::lineAt(d, pos, n);
        pos = line.next;
        ++lineNo;
        if (line.isEmpty())
            continue;
        const QByteArrayView bytes(d + line.begin, line.end - line.begin);
        records::LineFields fields(bytes);
        QList<QByteArray> texts;
        FieldReader::FieldView f;
        while (fields.next(f))
            texts.append(f.text.toByteArray());
        // Damage is judged after the last field, before any slot is touched, so a damaged line
        // never fills slots partly.
        if (fields.damage() != records::Damage::None || k == SlotCount) {
            m_kept.append({bytes.toByteArray(), lineNo,
                           k == SlotCount ? records::Damage::FieldCount : fields.damage()});
            continue;
        }
        for (qsizetype i = 0; i < texts.size() && k < SlotCount; ++i)
            m_slots[k++] = texts[i];
    }
}

QByteArray CategoryTable::fileImage() const
{
    QByteArray out;
    // Empty slots get a line too; without it, later texts would move up a slot at the next load.
    for (const QByteArray &s : m_slots)
        fields::appendRecord(out, {s});
    // Each line is a record of its own, so the lines kept aside never join another.
    for (const records::KeptLine &k : m_kept) {
        out.append(k.bytes);
        out.append("\r\n", 2);
    }
    return out;
}

bool CategoryTable::save(const QString &path, QString *error) const
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no file name");
        return false;
    }
    if (!m_unreadable.mayWrite(path)) {
        if (error)
            *error = unreadableFileText();
        return false;
    }
    return atomicSave(path, fileImage(), error);
}

QByteArray CutCategoryText(QByteArrayView text)
{
    // Cut before trimming: "abcdefg h" becomes "abcdefg " and then "abcdefg".
    return cp932::rtrim(cp932::cut(text, 8));
}
