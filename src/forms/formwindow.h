#pragma once
// A window built from its table. Controls are found by their names in the table
// (objectName; element k of array Name is "Name(k)").

#include "forms/controlrow.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QWidget>

class FormWindow : public QWidget
{
    Q_OBJECT
public:
    // The control of that name and type, or nullptr.
    template<class T = QWidget> T *control(const QString &name) const
    {
        return findChild<T *>(name);
    }
    // The same for element k of a control array.
    template<class T = QWidget> T *control(const QString &name, int k) const
    {
        return findChild<T *>(forms::indexed(name, k));
    }

    // The control of that name and type, which the window's table always creates: a missing
    // one is a fault in the table or the name, so it stops the program with the name rather
    // than leaving a null pointer for a later click to find. Use control() only for a control
    // that may really be absent.
    template<class T = QWidget> T *need(const QString &name) const
    {
        T *c = findChild<T *>(name);
        if (!c)
            missingControl(name);
        return c;
    }
    template<class T = QWidget> T *need(const QString &name, int k) const
    {
        return need<T>(forms::indexed(name, k));
    }

    const QList<forms::ControlRow> &table() const { return m_table; }
    // The row of a control, or nullptr.
    const forms::ControlRow *rowOf(const QString &name) const;

    // Initial texts of the labels a table marks hidden (the state holders), by name, as code
    // page 932 bytes.
    static QMap<QString, QByteArray> hiddenLabelTexts(const QList<forms::ControlRow> &table);

    QColor backColor() const;
    void setBackColor(const QColor &color);

protected:
    FormWindow(QList<forms::ControlRow> table, int clientWidthTwips, int clientHeightTwips,
               QWidget *parent = nullptr);
    // A small sizeable dialog of the program (its name, title and icon) without minimize
    // and maximize buttons.
    void becomeDialog(const QString &name, const QString &title);
    // Enter that no control takes presses the window's default button, as in a dialog; Escape
    // closes a dialog.
    void keyPressEvent(QKeyEvent *event) override;

private:
    [[noreturn]] void missingControl(const QString &name) const;

    QList<forms::ControlRow> m_table;
};
