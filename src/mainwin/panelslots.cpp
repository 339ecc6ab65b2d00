/*
 * Opens and closes side panels by moving them: the left edge alone tells whether a panel is open.
 * Opening on the right also turns the panel's Shape7 element grey, and closing gives it back its
 * own colour.
 */
#include "mainwin/panelslots.h"

#include "forms/formshape.h"
#include "forms/twips.h"
#include "forms/weekform.h"

#include <QWidget>

namespace panelslot {

bool isOpen(const QWidget *panel)
{
    // Position decides, not visibility, so a hidden panel left in its slot still counts as open;
    // null counts as closed.
    return panel && panel->x() * forms::twipsPerPixel < openBelow;
}

void moveTo(QWidget *panel, int leftTwips)
{
    if (!panel)
        return;
    panel->move(forms::twipsToPx(leftTwips), forms::twipsToPx(top));
    panel->raise();
}

void close(QWidget *panel)
{
    if (panel)
        panel->move(forms::twipsToPx(closedLeft), forms::twipsToPx(top));
}

void bringToFront(QWidget *panel)
{
    if (panel)
        panel->raise();
}

namespace {
struct Element
{
    const char *panel;
    int k;
    quint32 closedColour;
};
// Colours are in VB order, red in the lowest byte: 0xFFFF is full red and green, yellow.
constexpr Element elements[] = {{"catPicture1", 3, 0x8000},     {"lastPicture1", 6, 0xFFFF},
                                {"calendPicture1", 7, 0x80FF},  {"serPicture1", 9, 0x808000},
                                {"telePicture1", 10, 0x40C0}};
const Element *elementOf(const QString &panel)
{
    for (const Element &e : elements) {
        if (panel == QLatin1String(e.panel))
            return &e;
    }
    return nullptr;
}
} // namespace

int frameElement(const QString &panel)
{
    const Element *e = elementOf(panel);
    // -1 marks a panel without an element; setFrameElement leaves such a panel alone.
    return e ? e->k : -1;
}

void setFrameElement(WeekForm &form, const QString &panel, bool open)
{
    const Element *e = elementOf(panel);
    if (!e)
        return;
    if (auto *shape = form.control<FormShape>(QStringLiteral("Shape7"), e->k)) {
        shape->setFillColor(forms::vbColor(open ? 0xC0C0C0 : e->closedColour));
        shape->setBorderColor(forms::vbColor(0xFFFFFF));
    }
}

bool openRight(WeekForm &form, const QString &panel)
{
    QWidget *w = form.control(panel);
    if (!w)
        return false;
    const bool wasClosed = !isOpen(w);
    // A panel already open keeps its place and is only raised; the result is true just when this
    // call opened it.
    if (wasClosed) {
        moveTo(w, rightSlot);
        setFrameElement(form, panel, true);
    }
    bringToFront(w);
    return wasClosed;
}

void closePanel(WeekForm &form, const QString &panel)
{
    QWidget *w = form.control(panel);
    if (!w)
        return;
    close(w);
    setFrameElement(form, panel, false);
}

} // namespace panelslot
