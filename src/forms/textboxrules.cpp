/*
 * Adds two behaviours to a QLineEdit from outside, one through an event filter and one through its
 * textChanged signal. Both the filter and the connection belong to the edit and go away with it.
 */
#include "forms/textboxrules.h"

#include "base/cp932.h"
#include "forms/twips.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>

namespace forms {

namespace {

class SelectAllOnFocus : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // After the mouse press that gave the focus, which would place the cursor.
            if (auto *edit = qobject_cast<QLineEdit *>(watched))
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        }
        // False passes the event on, so the edit still handles its own focus.
        return false;
    }
};

qsizetype byteLength(const QString &text)
{
    if (const std::optional<QByteArray> bytes = cp932::fromUnicode(text))
        return bytes->size();
    // The whole text failed to convert, so it is counted character by character; an unconvertible
    // surrogate pair adds 2 once, not twice.
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        n += cp932::fromUnicode(text.mid(i, len)).value_or(QByteArray(2, ' ')).size();
        i += len;
    }
    return n;
}

void colour(QLineEdit *edit, int maxBytes)
{
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Text, byteLength(edit->text()) > maxBytes
                                     ? vbColor(0xFF)
                                     : QApplication::palette(edit).color(QPalette::Text));
    edit->setPalette(pal);
}

} // namespace

void selectAllOnFocus(QLineEdit *edit)
{
    edit->installEventFilter(new SelectAllOnFocus(edit));
}

void redOverBytes(QLineEdit *edit, int maxBytes)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit, maxBytes] { colour(edit, maxBytes); });
    // textChanged reports later changes only, so the text already present is coloured here.
    colour(edit, maxBytes);
}

} // namespace forms
