#pragma once
// A container drawn with a raised bevel; it may show a caption, centred, in its own font and
// text colour. Children are clipped to it and move with it.

#include <QColor>
#include <QWidget>

class Panel3D : public QWidget
{
    Q_OBJECT
public:
    explicit Panel3D(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QColor textColor() const { return m_text; }
    void setTextColor(const QColor &color);
    QColor backColor() const;
    void setBackColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    QColor m_text = Qt::black;
};
