/*
 * Opens and closes side panels by moving them, so a panel's position is the only record of its
 * state. openRight and closePanel also keep the panel's frame element in step; moveTo and close
 * alone leave its colour unchanged.
 */
#include "state/panelslots.h"

#include "forms/formshape.h"
#include "forms/twips.h"
#include "forms/weekform.h"

#include <QWidget>

namespace panelslot {

bool isOpen(const QWidget *panel)
{
    // The right slot at 4970 lies just below the limit of 5000, so moving it further right could
    // make open panels count as closed. A null panel counts as closed.
    return panel && panel->x() * forms::twipsPerPixel < openBelow;
}

bool inLeftSlot(const QWidget *panel)
{
    // Compared in pixels, because converting 265 twips to pixels and back may not give 265 again.
    return isOpen(panel) && panel->x() == forms::twipsToPx(leftSlot);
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
// Colours are in blue-green-red order: 0x80FF is red FF with green 80, an orange. The input panel
// has no row, so setFrameElement does nothing for it.
constexpr Element elements[] = {{sidepanel::category, 3, 0x8000},
                                {sidepanel::lastYear, 6, 0xFFFF},
                                {sidepanel::calendar, 7, 0x80FF},
                                {sidepanel::search, 9, 0x808000},
                                {sidepanel::phone, 10, 0x40C0}};
const Element *elementOf(const QString &panel)
{
    for (const Element &e : elements) {
        if (panel == QLatin1String(e.panel))
            return &e;
    }
    return nullptr;
}
} // namespace

void setFrameElement(WeekForm &form, const QString &panel, bool open)
{
    const Element *e = elementOf(panel);
    if (!e)
        return;
    auto *shape = form.need<FormShape>(QStringLiteral("Shape7"), e->k);
    shape->setFillColor(forms::vbColor(open ? 0xC0C0C0 : e->closedColour));
    shape->setBorderColor(forms::vbColor(0xFFFFFF));
}

bool openRight(WeekForm &form, const QString &panel)
{
    QWidget *w = form.need(panel);
    // Taken before the move, which makes isOpen true. A panel open in the left slot stays there
    // and is only raised.
    const bool wasClosed = !isOpen(w);
    if (wasClosed) {
        moveTo(w, rightSlot);
        setFrameElement(form, panel, true);
    }
    bringToFront(w);
    return wasClosed;
}

void closePanel(WeekForm &form, const QString &panel)
{
    QWidget *w = form.need(panel);
    close(w);
    setFrameElement(form, panel, false);
}

} // namespace panelslot
