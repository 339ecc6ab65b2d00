#pragma once
// Turns a window table into widgets inside root, in the table's stacking order.

#include "forms/controlrow.h"

#include <QList>

class QObject;
class QWidget;

namespace forms {

// Creates every row's control under root (or under the row's container), named by the row.
// Among the children of one container the window-like controls lie in front of those drawn
// on the surface, and within each of the two the earlier row lies in front.
void buildForm(QWidget *root, const QList<ControlRow> &table);

// One control as a row describes it, placed in parent; nullptr for an unknown kind.
QObject *createControl(const ControlRow &row, QWidget *parent);

} // namespace forms
