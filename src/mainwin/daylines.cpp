#include "mainwin/daylines.h"

#include "base/cp932.h"
#include "schedule/scheduleentry.h"

#include <QListWidget>

namespace daylines {

QByteArray bytes(const QListWidgetItem *item)
{
    if (!item)
        return {};
    const QVariant v = item->data(Qt::UserRole);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return cp932::fromUnicode(item->text()).value_or(QByteArray());
}

QByteArray bytesAt(const QListWidget *list, int row)
{
    return list ? bytes(list->item(row)) : QByteArray();
}

void append(QListWidget *list, const QByteArray &line)
{
    if (!list)
        return;
    auto *item = new QListWidgetItem(cp932::toUnicode(line));
    item->setData(Qt::UserRole, line);
    list->addItem(item);
}

QList<QByteArray> texts(const QListWidget *list)
{
    QList<QByteArray> out;
    // A day line is the entry string from byte 12 on, so its text starts at byte 9.
    constexpr qsizetype textPos = entry::TextPos - entry::ItemPos;
    for (int r = 0; list && r < list->count(); ++r) {
        const QByteArray line = bytes(list->item(r));
        out.append(line.size() > textPos ? line.sliced(textPos) : QByteArray());
    }
    return out;
}

int find(const QListWidget *list, const QByteArray &line, int hint)
{
    if (!list)
        return -1;
    const QByteArray want = cp932::rtrim(line);
    if (hint >= 0 && hint < list->count() && cp932::rtrim(bytes(list->item(hint))) == want)
        return hint;
    for (int r = 0; r < list->count(); ++r) {
        if (cp932::rtrim(bytes(list->item(r))) == want)
            return r;
    }
    return -1;
}

} // namespace daylines
