#pragma once
// The settings dialog `setform`; its top and left strips repeat the look of the main window.

#include "forms/formwindow.h"

class SetForm : public FormWindow
{
    Q_OBJECT
public:
    explicit SetForm(QWidget *parent = nullptr);

    static QList<forms::ControlRow> layout();
};
