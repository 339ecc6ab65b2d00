#pragma once
// The phone book panel telePicture1 of the main window and its dialog inptel. The book lives
// in telelist1 while the panel is open: read from TEL-FILE at every opening, written back at a
// closing once it has been edited since the main window was loaded. From the panel a line is
// found by typing the beginning of its name, dialled through the state's Dial, and dragged
// onto a day as a phone-call entry (item 電話連絡).
//
// Registers on the main state: preparePhonePanel (the phone book command opens the panel)
// and ClosePhonePanel (its Close button, the settings command and the unload).

#include "base/records.h"
#include "forms/inptelform.h"
#include "platform/files/datafileread.h"
#include "state/entrydrag.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

class FormLabel;
class MainState;
class Option3D;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMimeData;
class QPushButton;
class WeekForm;

class PhonePanel : public QObject
{
    Q_OBJECT
public:
    PhonePanel(WeekForm &form, MainState &state, QObject *parent = nullptr);
    ~PhonePanel() override;

    static const QString addTitle;    // "電話番号の追加"
    static const QString changeTitle; // "電話番号の変更"

    // The dialog while it is shown (it deletes itself when closed), else nullptr.
    InpTelForm *dialog() const { return m_dialog; }
    // The lines of telelist1, in order.
    QList<QByteArray> lines() const;

    void OpenPhonePanel();
    // Writes the book when it was edited. When it could not be written (a dialog cancelled),
    // asks whether to close without it; false, the panel still open with its edits, when the
    // user goes back. Without mayStay (the program ends whatever happens) it does not ask.
    bool ClosePhonePanel(bool mayStay = true);
    void FindPhoneEntry();
    void DialSelectedEntry();

    // Runs just before a drag from telelist1 starts (tests end it there).
    void onDragStarted(entrydrag::Started started) { m_dragStarted = std::move(started); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOpen() const;
    void fillList(const QList<QByteArray> &lines);
    void addLine(const QByteArray &line);
    void deselect();
    void showLine(int row);
    void selectLine(QListWidgetItem *item);
    void setPosition(int row);
    int position() const;
    void updateEditButtons(const QString &text);
    void askAboutFile();
    // True when the book reached a file.
    bool saveBook();
    bool saveAs();
    bool confirmDropEdits();
    void tellKeptLines(const QString &path);
    void openDialog(bool add);
    void dialogOk();
    void deleteEntry();
    void markChanged();
    // A press on a line arms the drag of it as a phone-call entry.
    bool pressList(QPoint pos);
    bool telDropAllowed(const QMimeData *mime) const;

    WeekForm &m_form;
    MainState &m_state;
    QWidget *m_panel;
    QListWidget *m_list;
    QLineEdit *m_search;   // teleText1
    QLineEdit *m_name;     // teleText2
    QLineEdit *m_number;   // teleText3
    QLineEdit *m_outside;  // teleText4
    FormLabel *m_nameShow; // teleLabel34
    FormLabel *m_position; // teleLabel2
    FormLabel *m_changed;  // teleLabel4
    QPushButton *m_tel, *m_close, *m_change, *m_delete, *m_insert;
    Option3D *m_tone, *m_pulse;
    Option3D *m_ports[4];

    // The phone book that could not be read at the last opening: never written over.
    UnreadableFileGuard m_unreadable;
    // The lines of the book that made no entry, written back after the entries.
    QList<records::KeptLine> m_kept;
    // The book whose kept lines the user was told of in this run.
    QString m_keptNoted;
    QPointer<InpTelForm> m_dialog;
    bool m_dialogAdds = false;

    // The press on telelist1 that may become a drag.
    entrydrag::Press m_press;
    entrydrag::Started m_dragStarted;
};
