#pragma once
// The main window `weekly` as it is created: command strip, month margins, the two-week view,
// the six side panels (outside the visible area, left 9465 to 10020) and the state holders.

#include "forms/formwindow.h"

// The control names of the six side panels, the one place every panel, guard and slot
// operation takes them from.
namespace sidepanel {
inline constexpr char input[] = "inpPicture1";
inline constexpr char category[] = "catPicture1";
inline constexpr char lastYear[] = "lastPicture1";
inline constexpr char calendar[] = "calendPicture1";
inline constexpr char search[] = "serPicture1";
inline constexpr char phone[] = "telePicture1";
} // namespace sidepanel

class WeekForm : public FormWindow
{
    Q_OBJECT
public:
    explicit WeekForm(QWidget *parent = nullptr);

    static QList<forms::ControlRow> layout();
    // The state holders that are children of the window itself (Label5, Label6, Label7,
    // Label8, Label27-Label30, Label34, inpLabel1, inpLabel3, inpLabel4 and the others of
    // their table), each with its initial text as code page 932 bytes. List2 and List3 start
    // empty and are not in this map.
    static QMap<QString, QByteArray> stateHolderTexts();

    // The six side panels in their stacking order, front to back.
    static QStringList sidePanels();
};
