#pragma once
// A group box with its caption at the top edge. The options placed directly inside it form
// one group: choosing one clears the others.

#include <QColor>
#include <QWidget>

class Frame3D : public QWidget
{
    Q_OBJECT
public:
    explicit Frame3D(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QColor textColor() const { return m_text; }
    void setTextColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    QColor m_text = Qt::black;
};
