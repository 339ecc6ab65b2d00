#pragma once
// Static text drawn on its container's surface: caption, alignment, an opaque or transparent
// background, an optional thin border, text and back colour and a font. It reports clicks,
// double clicks and changes of its own caption; a change is reported synchronously, before
// setCaption() returns, and only when the text really differs.

#include <QByteArray>
#include <QColor>
#include <QWidget>

class FormLabel : public QWidget
{
    Q_OBJECT
public:
    explicit FormLabel(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The caption as a code page 932 byte string, for the holders whose texts are bytes.
    QByteArray bytes() const;
    void setBytes(const QByteArray &text);

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool transparent);
    bool hasBorder() const { return m_border; }
    void setBorder(bool border);
    QColor textColor() const { return m_text; }
    void setTextColor(const QColor &color);
    QColor backColor() const { return m_back; }
    void setBackColor(const QColor &color);

    // A label that works as a button (a command of the tab strip, an arrow, a month tab): to
    // assistive technology it is a button whose press action clicks it; any other label is
    // static text. Its accessible name is its caption unless one is set.
    bool isCommand() const { return m_command; }
    void setCommand(bool command) { m_command = command; }

    // What a label that shows a value (a number, a date, a file name) is for: assistive
    // technology names it so, followed by what it shows, or with the caption in place of a
    // "%1" ("%1年": "2024年"). A command is named by its purpose alone.
    QString purpose() const { return m_purpose; }
    void setPurpose(const QString &purpose);
    // The name assistive technology gives the label when none is set.
    QString spokenText() const;

signals:
    void clicked();
    void doubleClicked();
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_caption;
    QString m_purpose;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_transparent = false;
    bool m_border = false;
    bool m_pressed = false;
    bool m_command = false;
    QColor m_text = Qt::black;
    QColor m_back = Qt::white;
};
