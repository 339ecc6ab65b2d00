#pragma once
// The lines of the result list serList1: the result lines as bytes, each decoded for display
// only when the list paints it. Filling the list is one move of the lines, whatever their
// number.

#include "search/resultlines.h"

#include <QAbstractListModel>

class ResultListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // The line's code page 932 bytes (a QByteArray).
    static constexpr int BytesRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    const ResultLines &lines() const { return m_lines; }
    void setLines(ResultLines lines);
    void clear() { setLines({}); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    ResultLines m_lines;
};
