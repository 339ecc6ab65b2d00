#pragma once
// A borderless container with a background colour (the side panels of the main window).

#include <QWidget>

class PlainPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PlainPanel(QWidget *parent = nullptr);

    QColor backColor() const;
    void setBackColor(const QColor &color);
};
