#include "forms/formlabel.h"

#include "base/cp932.h"
#include "forms/formaccessible.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

FormLabel::FormLabel(QWidget *parent)
    : QWidget(parent)
{
    forms::installAccessibility();
}

void FormLabel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
    if (QAccessible::isActive() && accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    emit changed();
}

void FormLabel::setPurpose(const QString &purpose)
{
    m_purpose = purpose;
}

QString FormLabel::spokenText() const
{
    if (m_purpose.isEmpty())
        return m_caption;
    // A command is named by what it does (an arrow "<" is 前の週).
    if (m_command)
        return m_purpose;
    const QString shown = m_caption.trimmed();
    if (m_purpose.contains(QLatin1String("%1")))
        return m_purpose.arg(shown);
    return shown.isEmpty() ? m_purpose : m_purpose + QLatin1Char(' ') + shown;
}

QByteArray FormLabel::bytes() const
{
    // A caption that came from bytes always encodes back; typed text was checked where it was
    // typed.
    return cp932::fromUnicode(m_caption).value_or(QByteArray());
}

void FormLabel::setBytes(const QByteArray &text)
{
    setCaption(cp932::toUnicode(text));
}

void FormLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void FormLabel::setTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

void FormLabel::setBorder(bool border)
{
    m_border = border;
    update();
}

void FormLabel::setTextColor(const QColor &color)
{
    m_text = color;
    update();
}

void FormLabel::setBackColor(const QColor &color)
{
    m_back = color;
    update();
}

void FormLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QRect r = rect();
    if (!m_transparent)
        p.fillRect(r, m_back);
    if (m_border) {
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    // A disabled label shows its text greyed, whatever its own colour.
    p.setPen(isEnabled() ? m_text : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.setFont(font());
    const QFontMetrics fm(font());
    const int width = fm.horizontalAdvance(m_caption);
    // The captions were fitted to proportional faces; where the fixed-pitch substitute runs a
    // one-line label a little past its edge, the text is condensed rather than cut.
    if (width > r.width() && r.height() < 2 * fm.height() && width <= r.width() * 5 / 4 &&
        !m_caption.contains(QLatin1Char('\n'))) {
        const qreal factor = r.width() / qreal(width);
        p.translate(r.left(), r.top());
        p.scale(factor, 1);
        p.drawText(QRect(0, 0, width, r.height()), int(Qt::AlignLeft | Qt::AlignTop), m_caption);
        return;
    }
    p.drawText(r, int(m_alignment | Qt::AlignTop | Qt::TextWordWrap), m_caption);
}

void FormLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QWidget::mousePressEvent(event);
}

void FormLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

void FormLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
