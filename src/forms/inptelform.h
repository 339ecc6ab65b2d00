#pragma once
// The dialog `inptel` that takes one phone-book line (name and number).

#include "forms/formwindow.h"

class InpTelForm : public FormWindow
{
    Q_OBJECT
public:
    explicit InpTelForm(QWidget *parent = nullptr);

    static QList<forms::ControlRow> layout();
};
