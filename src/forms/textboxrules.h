#pragma once
// Small behaviours that text boxes of several windows share.

class QLineEdit;

namespace forms {

// The whole text is selected whenever the box gets the focus (also after the click that gave
// it the focus).
void selectAllOnFocus(QLineEdit *edit);

// The text shows red (&HFF) while it holds more than maxBytes code page 932 bytes (a character
// the code page cannot hold counts two), otherwise in the window-text colour. Follows every
// change of the text from now on.
void redOverBytes(QLineEdit *edit, int maxBytes);

} // namespace forms
