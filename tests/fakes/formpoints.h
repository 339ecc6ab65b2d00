#pragma once
// Where the controls of a window's layout table stand, by name, in twips from the window's
// inside: a control's left and top added up through its containers. A side panel stands where
// the table creates it (outside the view) until the test says which slot it opened in.
// Header only; a test that uses it links the table's window (velda_ui).

#include "forms/controlrow.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class FormPoints
{
public:
    FormPoints() = default;
    explicit FormPoints(const QList<forms::ControlRow> &table)
    {
        for (const forms::ControlRow &r : table)
            m_rows.insert(r.name, r);
    }

    // The panel (a child of the window) now stands with its top left at `topLeft`.
    void moved(const QString &panel, QPoint topLeft) { m_moved.insert(panel, topLeft); }

    bool has(const QString &name) const { return m_rows.contains(name); }

    // The control's rectangle in the window; a null rectangle for a name the table lacks.
    QRect rect(const QString &name) const
    {
        const auto it = m_rows.constFind(name);
        if (it == m_rows.cend())
            return {};
        QPoint at(it->left, it->top);
        if (m_moved.contains(name))
            at = m_moved.value(name);
        for (QString up = it->parent; !up.isEmpty(); up = m_rows.value(up).parent)
            at += m_moved.contains(up) ? m_moved.value(up)
                                       : QPoint(m_rows.value(up).left, m_rows.value(up).top);
        return QRect(at, QSize(it->width, it->height));
    }

    // The control's middle.
    QPoint centre(const QString &name) const { return rect(name).center(); }

    // A point inside the control, `offset` twips from its top left (a list's first line, a
    // combo box's text).
    QPoint at(const QString &name, QPoint offset) const { return rect(name).topLeft() + offset; }

private:
    QHash<QString, forms::ControlRow> m_rows;
    QHash<QString, QPoint> m_moved;
};
