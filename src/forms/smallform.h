#pragma once
// The small clock window `samll`: date line, entry count and today's list.

#include "forms/formwindow.h"

class SmallForm : public FormWindow
{
    Q_OBJECT
public:
    explicit SmallForm(QWidget *parent = nullptr);

    static QList<forms::ControlRow> layout();
};
