#pragma once
// A list box whose lines come from a model, for lists that may hold a great many lines: a
// one-column table without headers or grid, rows of one fixed height. It keeps to what a list
// box does: Home and End go to the first and the last line (a table would move between
// columns), and its height is a whole number of rows, so the top line is never cut in half,
// not even when the list is scrolled to its last line.

#include <QTableView>

namespace forms {

class ModelListBox : public QTableView
{
    Q_OBJECT
public:
    // rowHeight in pixels: the height of a line of the list's font.
    ModelListBox(int rowHeight, QWidget *parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace forms
