#pragma once
// A top-level window's title as the settings give it, also when that is empty: Qt never
// leaves a title empty on X11 (it writes the application's name instead), so an empty title
// is written to the window's name property here.

class QString;
class QWidget;

namespace windowtitle {

void set(QWidget &window, const QString &title);

} // namespace windowtitle
