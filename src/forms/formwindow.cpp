/*
 * Builds a window from a table of control rows and keeps the table for lookups by name. A derived
 * class passes its table and client size to the constructor, which hands both the window and the
 * table to forms::buildForm; becomeDialog can then add name, title and dialog flags. Keys that
 * reach the window may close it or press its default button.
 */
#include "forms/formwindow.h"

#include "base/cp932.h"
#include "forms/formbuilder.h"
#include "forms/images.h"
#include "forms/twips.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>

FormWindow::FormWindow(QList<forms::ControlRow> table, int clientWidthTwips, int clientHeightTwips,
                       QWidget *parent)
    : QWidget(parent)
    , m_table(std::move(table))
{
    setAutoFillBackground(true);
    setBackColor(forms::vbColor(0xC0C0C0));
    resize(forms::twipsToPx(clientWidthTwips), forms::twipsToPx(clientHeightTwips));
    // Uses m_table because the parameter was moved from in the initialiser list.
    forms::buildForm(this, m_table);
}

void FormWindow::missingControl(const QString &name) const
{
    // qFatal does not return, so need() never hands out a null pointer.
    qFatal("%s has no control %s", qPrintable(objectName()), qPrintable(name));
}

void FormWindow::becomeDialog(const QString &name, const QString &title)
{
    setObjectName(name);
    setWindowTitle(title);
    // setWindowFlags hides a window that is already shown, so call this before show().
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(forms::programWindowIcon());
}

void FormWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes a dialog as its close button does (each dialog's close is its cancel).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        windowType() == Qt::Dialog) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The search goes through nested containers too, and the first default button that is
        // visible and enabled wins.
        for (QPushButton *b : findChildren<QPushButton *>()) {
            if (b->isDefault() && b->isVisible() && b->isEnabled()) {
                b->click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

const forms::ControlRow *FormWindow::rowOf(const QString &name) const
{
    // The pointer leads into m_table and is valid only as long as the window.
    for (const auto &s : m_table) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

QMap<QString, QByteArray> FormWindow::hiddenLabelTexts(const QList<forms::ControlRow> &table)
{
    QMap<QString, QByteArray> texts;
    for (const auto &s : table) {
        if (s.kind == forms::Kind::Label && s.hidden != forms::Hidden::No)
            texts.insert(s.name, cp932::fromUnicode(s.caption).value_or(QByteArray()));
    }
    return texts;
}

QColor FormWindow::backColor() const
{
    return palette().color(QPalette::Window);
}

void FormWindow::setBackColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}
