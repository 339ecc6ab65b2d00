/*
 * Lays out a small dialog with a text box, a hint and an OK button whose row is marked default,
 * then gives it its name and title.
 */
#include "forms/inpcategform.h"

using namespace forms;
using enum Kind;

QList<ControlRow> InpCategForm::layout()
{
    QList<ControlRow> t;
    t << row(Button, "Command1", 270, 780, 1365, 270, "OK").isDefault()
      << row(TextBox, "Text1", 300, 315, 1335, 405, "").says("項目")
      << row(Label, "Label1", 120, 75, 1710, 180, "入力は全角４文字まで")
             .font(Face::PM, 9)
             .transp();
    return t;
}

InpCategForm::InpCategForm(QWidget *parent)
    : FormWindow(layout(), 1935, 1110, parent)
{
    becomeDialog("inpcategory", "項目の追加・変更");
}
