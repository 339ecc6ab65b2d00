#pragma once
// An option (radio) button with a caption, a text colour, an attached text and a value. The
// options directly inside one container form a group. A click by the user and a value set by
// the program are reported the same way, by valueClicked(value).

#include <QRadioButton>

class Option3D : public QRadioButton
{
    Q_OBJECT
public:
    explicit Option3D(QWidget *parent = nullptr);

    bool value() const { return isChecked(); }
    // Selecting unselects the others of the group. Reports valueClicked() when the value
    // changes, as a click would.
    void setValue(bool value);

    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }
    void setTextColor(const QColor &color);

signals:
    void valueClicked(bool value);

private:
    QString m_tag;
};
