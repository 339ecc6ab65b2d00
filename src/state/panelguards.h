#pragma once
// The two guards of the main window: G1 refuses while the entry input panel is open, G2 while
// the category panel is open; a refusal brings that panel to the front and shows its message.
// The command strip, the week navigation, the panels and the drag and drop all ask these
// through the state's guardsAllow, inputGuardAllows and categoryGuardAllows, which this
// registers; the frame owns one.

#include <QString>

class MainState;
class WeekForm;

class PanelGuards
{
public:
    PanelGuards(WeekForm &form, MainState &state);
    PanelGuards(const PanelGuards &) = delete;
    PanelGuards &operator=(const PanelGuards &) = delete;

    bool inputGuard();
    bool categoryGuard();

private:
    bool allowsWhileClosed(const char *panelName, const QString &title, const QString &text);

    WeekForm &m_form;
    MainState &m_state;
};
