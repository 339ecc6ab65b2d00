#pragma once
// The dialog `inpcategory` that takes one category item.

#include "forms/formwindow.h"

class InpCategForm : public FormWindow
{
    Q_OBJECT
public:
    explicit InpCategForm(QWidget *parent = nullptr);

    static QList<forms::ControlRow> layout();
};
