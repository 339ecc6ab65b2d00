/*
 * Builds and reads list lines that carry their bytes beside the shown text. New lines are ByteLine
 * items, and reading and searching go through bytes(). Lines from appendSorted hold a second copy
 * as their sort key, which setBytes leaves alone.
 */
#include "forms/bytelist.h"

#include "base/cp932.h"

#include <QComboBox>
#include <QListWidget>

// The header writes the role as a number; this stops the build if it ever differs from Qt's.
static_assert(bytelist::BytesRole == Qt::UserRole);

namespace bytelist {

namespace {

constexpr int SortKeyRole = Qt::UserRole + 1;

QString shownText(const QByteArray &line)
{
    return cp932::toUnicode(line.size() > shownBytes ? cp932::cut(line, shownBytes) : line);
}

class ByteLine : public QListWidgetItem
{
public:
    explicit ByteLine(const QByteArray &line)
        : QListWidgetItem(shownText(line))
    {
        setData(BytesRole, line);
    }
    bool operator<(const QListWidgetItem &other) const override
    {
        if (!data(SortKeyRole).isValid())
            return QListWidgetItem::operator<(other);
        return cp932::compareFolded(data(SortKeyRole).toByteArray(),
                                    other.data(SortKeyRole).toByteArray()) < 0;
    }
};

} // namespace

QByteArray bytes(const QListWidgetItem *item)
{
    if (!item)
        return {};
    const QVariant v = item->data(BytesRole);
    // Checking the type rather than for emptiness keeps a line stored with empty bytes from being
    // read back from its text.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return cp932::fromUnicode(item->text()).value_or(QByteArray());
}

QByteArray bytesAt(const QListWidget *list, int row)
{
    return list ? bytes(list->item(row)) : QByteArray();
}

QList<QByteArray> lines(const QListWidget *list)
{
    QList<QByteArray> out;
    for (int r = 0; list && r < list->count(); ++r)
        out.append(bytes(list->item(r)));
    return out;
}

void append(QListWidget *list, const QByteArray &line)
{
    if (list)
        list->addItem(new ByteLine(line));
}

void insert(QListWidget *list, int row, const QByteArray &line)
{
    if (list)
        list->insertItem(row, new ByteLine(line));
}

void appendSorted(QListWidget *list, const QByteArray &line)
{
    if (!list)
        return;
    auto *item = new ByteLine(line);
    // Set before addItem, because a sorting list picks the place as the line goes in.
    item->setData(SortKeyRole, line);
    list->addItem(item);
}

void setBytes(QListWidgetItem *item, const QByteArray &line)
{
    item->setData(BytesRole, line);
    item->setText(shownText(line));
}

int find(const QListWidget *list, const QByteArray &line, int hint)
{
    if (!list)
        return -1;
    const QByteArray want = cp932::rtrim(line);
    // With equal lines in rows 2 and 5, hint 5 gives 5 while no hint gives 2; a hint out of range
    // is ignored.
    if (hint >= 0 && hint < list->count() && cp932::rtrim(bytes(list->item(hint))) == want)
        return hint;
    for (int r = 0; r < list->count(); ++r) {
        if (cp932::rtrim(bytes(list->item(r))) == want)
            return r;
    }
    return -1;
}

void fillCombo(QComboBox *box, const QList<QByteArray> &items, bool blankFirst)
{
    box->clear();
    if (blankFirst)
        box->addItem(QString(), QByteArray());
    for (const QByteArray &s : items)
        box->addItem(cp932::toUnicode(s), s);
    // Qt makes the first item added to an empty box current, so the choice is cleared after
    // filling.
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(QString());
}

} // namespace bytelist
