#include "categories/categorytable.h"

#include "base/cp932.h"
#include "base/fields.h"
#include "platform/files/atomicsave.h"

void CategoryTable::clear()
{
    for (QByteArray &s : m_slots)
        s.clear();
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
    FieldReader reader(file.data);
    FieldReader::Field field;
    for (int k = 0; k < SlotCount && reader.next(field); ++k)
        m_slots[k] = field.text;
}

QByteArray CategoryTable::fileImage() const
{
    QByteArray out;
    for (const QByteArray &s : m_slots)
        fields::appendRecord(out, {s});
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
    return cp932::rtrim(cp932::cut(text, 8));
}
