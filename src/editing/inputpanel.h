#pragma once
// The entry input panel inpPicture1: adds an entry to a day or changes one, with the item
// boxes, the time scroll bar and AM/PM, the clipboard buttons and Enter. Registering keeps
// List2, the day list and today's list List3 in step.
//
// Ways in: a click on a day heading Label1(i) and a double click on a line of List1(i)
// (connected here), a press on a day list that hits no line (the drag and drop calls the
// OpenInputPanel operation registered here) and the calendar's double click
// (openInputPanelFromCalendar, registered here). fillInputItemBoxes (registered here) fills
// the item boxes from the categories.

#include <QByteArray>
#include <QObject>
#include <optional>

class FormLabel;
class MainState;
class Option3D;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QWidget;
class WeekForm;

class InputPanel : public QObject
{
    Q_OBJECT
public:
    InputPanel(WeekForm &form, MainState &state, QObject *parent = nullptr);

    bool isOpen() const;

    // A new entry on day slot i of the week view.
    void openNew(int day);
    // A change of line `row` of day list i.
    void openChange(int day, int row);
    // The calendar's way in: a new entry on date, shown in week column `column`.
    void openFromCalendar(const QByteArray &date, int column);

    void registerEntry();
    void closePanel();
    void deleteEditedEntry();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True when the way in may go on; shows the category guard when that panel is open.
    bool mayOpen(int day);
    void place(int day);
    void showTimeInText();
    void chooseMeridiem(Option3D *option, const char *meridiem);
    void unselectMeridiem();
    // The text box as bytes; nothing when it holds a character code page 932 cannot hold.
    std::optional<QByteArray> textBytes() const;
    void setTextBytes(const QByteArray &text);
    std::optional<QByteArray> itemBytes() const;
    void setItemBytes(const QByteArray &item);
    // Cuts the text box to its first line without trailing blanks.
    void cutText();
    // Removes the edited entry from List2, its day list and today's list.
    void removeEdited();
    bool refuseUnencodable(const QString &what);

    WeekForm &m_form;
    MainState &m_state;
    QWidget *m_panel = nullptr;
    FormLabel *m_date = nullptr; // inpLabel9
    FormLabel *m_time = nullptr; // inplabel2
    QComboBox *m_item = nullptr; // inpCombo2
    QComboBox *m_sub = nullptr;  // inpCombo1
    QScrollBar *m_scroll = nullptr;
    Option3D *m_am = nullptr, *m_pm = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_register = nullptr, *m_delete = nullptr;
    QListWidget *m_days[14] = {};

    // What the boxes show stands for these bytes until it is edited (bytes that do not
    // decode cleanly survive a change that does not touch them).
    QByteArray m_textBytes;
    QString m_textShown;
    QByteArray m_itemBytes;
    QString m_itemShown;
    // The entry string and day line being changed.
    QByteArray m_editedEntry;
    QByteArray m_editedLine;
};
