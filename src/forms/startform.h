#pragma once
// The start window `start`, shown for a moment while the program starts.

#include "forms/formwindow.h"

class StartForm : public FormWindow
{
    Q_OBJECT
public:
    explicit StartForm(QWidget *parent = nullptr);

    static QList<forms::ControlRow> layout();
};
