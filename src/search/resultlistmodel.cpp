/*
 * Answers a list view's requests from the stored line bytes; new lines always go in through a
 * model reset, which makes the view forget its rows and current line.
 */
#include "search/resultlistmodel.h"

#include "base/cp932.h"

void ResultListModel::setLines(ResultLines lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int ResultListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant ResultListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    if (role == Qt::DisplayRole)
        return cp932::toUnicode(m_lines.at(index.row()));
    if (role == BytesRole)
        return m_lines.at(index.row()).toByteArray();
    return {};
}
