#pragma once
// How the kit's own controls show to assistive technology (screen readers and the like): a
// label is static text named by its caption, or a button with a press action when it works as
// one; panels are panes and frames groupings named by their captions or purpose; a picture is
// a graphic named by what it shows. Shapes, lines and decorative bitmaps only decorate: they
// are left out of what assistive technology presents.

class QWidget;

namespace forms {

// Installs the accessibility factory of the kit's controls (once; later calls do nothing).
void installAccessibility();

// A control that only decorates its window (a shape, a line, a decorative bitmap).
void markDecoration(QWidget *widget);
bool isDecoration(const QWidget *widget);

} // namespace forms
