#include "clock/listwidgetlines.h"

#include "base/cp932.h"

#include <QListWidget>

namespace {

constexpr int BytesRole = Qt::UserRole;
constexpr int SortKeyRole = Qt::UserRole + 1;

class LineItem : public QListWidgetItem
{
public:
    explicit LineItem(const QByteArray &text)
    {
        setData(SortKeyRole, text);
        setLine(text);
    }
    void setLine(const QByteArray &text)
    {
        setData(BytesRole, text);
        setText(cp932::toUnicode(text));
    }
    bool operator<(const QListWidgetItem &other) const override
    {
        return cp932::compareFolded(data(SortKeyRole).toByteArray(),
                                    other.data(SortKeyRole).toByteArray()) < 0;
    }
};

} // namespace

ListWidgetLines::ListWidgetLines(QListWidget &list)
    : m_list(list)
{}

void ListWidgetLines::append(const QByteArray &text)
{
    m_list.addItem(new LineItem(text));
}

qsizetype ListWidgetLines::count() const
{
    return m_list.count();
}

QByteArray ListWidgetLines::line(qsizetype i) const
{
    const QListWidgetItem *item = m_list.item(int(i));
    const QVariant bytes = item->data(BytesRole);
    // An item put in by other code has only its shown text.
    return bytes.isValid() ? bytes.toByteArray()
                           : cp932::fromUnicode(item->text()).value_or(QByteArray());
}

void ListWidgetLines::setLine(qsizetype i, const QByteArray &text)
{
    QListWidgetItem *item = m_list.item(int(i));
    if (auto *line = dynamic_cast<LineItem *>(item)) {
        line->setLine(text);
        return;
    }
    item->setData(BytesRole, text);
    item->setText(cp932::toUnicode(text));
}
