#pragma once
// The program speaks Japanese whatever the desktop's language: Qt's own texts (the buttons
// of message boxes, the file dialogs and their overwrite question) come from Qt's Japanese
// translation, installed with Qt's translations package.

class QTranslator;

// Loads Qt's Japanese translation from Qt's translations folder and installs it in the
// application; the application owns it. Null (and Qt's English texts stay) when it is not
// installed.
QTranslator *installQtTranslations();
