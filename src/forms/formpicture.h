#pragma once
// A stored image drawn on its container's surface, at its own size or stretched.

#include <QImage>
#include <QWidget>

class FormPicture : public QWidget
{
    Q_OBJECT
public:
    explicit FormPicture(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    bool isStretched() const { return m_stretch; }
    void setStretched(bool stretch);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    bool m_stretch = false;
};
