#include "forms/inpcategform.h"

#include "forms/images.h"

#include <QIcon>
#include <QPixmap>

using namespace forms;
using enum Kind;

QList<ControlRow> InpCategForm::layout()
{
    QList<ControlRow> t;
    t << row(Button, "Command1", 270, 780, 1365, 270, "OK").isDefault()
      << row(TextBox, "Text1", 300, 315, 1335, 405, "")
      << row(Label, "Label1", 120, 75, 1710, 180, "入力は全角４文字まで")
             .font(Face::PM, 9)
             .transp();
    return t;
}

InpCategForm::InpCategForm(QWidget *parent)
    : FormWindow(layout(), 1935, 1110, parent)
{
    setObjectName("inpcategory");
    setWindowTitle("項目の追加・変更");
    // A sizeable dialog without minimize and maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QPixmap::fromImage(programIcon())));
}
