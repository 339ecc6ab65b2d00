#include "forms/option3d.h"

Option3D::Option3D(QWidget *parent)
    : QRadioButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] { emit valueClicked(isChecked()); });
}

void Option3D::setValue(bool value)
{
    if (value == isChecked())
        return;
    if (!value) {
        // An exclusive button refuses to clear itself; the group may be left with none.
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
    } else {
        setChecked(true);
    }
    emit valueClicked(value);
}

void Option3D::setTextColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    setPalette(pal);
}
