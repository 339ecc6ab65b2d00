#pragma once
// Side panels are never hidden; they are moved. An open panel stands at top 270 in the left
// slot (left 265) or the right slot (left 4970); a closed one at left 9630. A panel counts as
// open while its left edge is less than 5000 twips. Several panels may stand in the right
// slot; the one last brought to the front is seen.

#include <QString>

class QWidget;
class WeekForm;

namespace panelslot {

constexpr int top = 270;
constexpr int leftSlot = 265;
constexpr int rightSlot = 4970;
constexpr int closedLeft = 9630;
constexpr int openBelow = 5000;

bool isOpen(const QWidget *panel);
// Open and standing in the left slot.
bool inLeftSlot(const QWidget *panel);
// Moves the panel to top 270 and the given left edge (twips) and brings it to the front.
void moveTo(QWidget *panel, int leftTwips);
// Moves the panel out of view (left 9630).
void close(QWidget *panel);
void bringToFront(QWidget *panel);

// The frame element Shape7(k) of a right-slot panel (catPicture1 3, lastPicture1 6,
// calendPicture1 7, serPicture1 9, telePicture1 10): light grey while the panel is open, its
// own colour while closed; the border stays white.
void setFrameElement(WeekForm &form, const QString &panel, bool open);

// Opens a panel of the right slot: when closed, it moves to the slot and its frame element
// turns light grey; in any case it comes to the front. Returns true when it was closed
// before (so the caller prepares its content first - call prepare before this).
bool openRight(WeekForm &form, const QString &panel);
// Closes a panel: to left 9630 and its frame element back to its closed colour.
void closePanel(WeekForm &form, const QString &panel);

} // namespace panelslot
