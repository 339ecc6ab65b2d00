#pragma once
// A straight line between two points of its container, drawn on the container's surface.

#include <QColor>
#include <QPoint>
#include <QWidget>

class FormLine : public QWidget
{
    Q_OBJECT
public:
    explicit FormLine(QWidget *parent = nullptr);

    // The end points in the container's pixels; the widget covers their bounding box.
    void setPoints(QPoint from, QPoint to);
    QPoint from() const { return m_from; }
    QPoint to() const { return m_to; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint m_from;
    QPoint m_to;
    QColor m_color = Qt::black;
};
