/*
 * Lays out a dialog with two text boxes and an OK button, then gives it its name and title.
 */
#include "forms/inptelform.h"

using namespace forms;
using enum Kind;

QList<ControlRow> InpTelForm::layout()
{
    QList<ControlRow> t;
    // Text2 takes the name and Text1 the number, as their labels show. labelled() refers to a row
    // by name, here one further down the table.
    t << row(Button, "Command1", 180, 1350, 2400, 270, "OK")
      << row(TextBox, "Text2", 225, 405, 2340, 345, "Text2")
             .font(Face::PM, 10.5)
             .imeOn()
             .labelled("Label1")
      << row(TextBox, "Text1", 555, 855, 2010, 315, "Text1")
             .font(Face::PM, 10.5)
             .imeOff()
             .labelled("Label31")
      << row(Label, "Label31", 165, 900, 405, 225, "TEL").font(Face::PG, 9.75, true).back(0xC0C0C0)
      << row(Label, "Label1", 210, 135, 465, 240, "名前").font(Face::PM, 9.75).transp();
    return t;
}

InpTelForm::InpTelForm(QWidget *parent)
    : FormWindow(layout(), 2685, 1755, parent)
{
    becomeDialog("inptel", "電話番号の変更･追加");
}
