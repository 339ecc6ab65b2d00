#pragma once
// A rectangle or rounded rectangle drawn on its container's surface, filled or not, with a
// border colour and width (width 0: no border).

#include <QColor>
#include <QWidget>

class FormShape : public QWidget
{
    Q_OBJECT
public:
    enum class Kind
    {
        Rectangle,
        RoundedRectangle
    };

    explicit FormShape(QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    bool isFilled() const { return m_filled; }
    void setFilled(bool filled);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int pixels);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind = Kind::Rectangle;
    bool m_filled = false;
    QColor m_fill = Qt::white;
    QColor m_borderColor = Qt::black;
    int m_borderWidth = 1;
};
