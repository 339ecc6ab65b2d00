#pragma once
// Selecting, dragging, copying, moving and deleting entries in the week view.
//
// The drag protocol, shared by every source of entries (day lists, last-year lists and later
// the search results and the phone book): before the drag the source sets Label8 to a full
// entry string (its date is replaced at the drop), Label28 to its source code (0-13 day list
// List1(i), 14-20 lastList1(j), 21 serList1, 22 telelist1) and Label29 to "COPY" or "MOVE",
// then starts a QDrag whose mime data holds entryMimeType (the entry string). A drop on a day
// list copies (or moves, for a day list source) the entry there; a drop on the window's
// background or the Delete key deletes it after a question.
//
// Registers Label8's change handler (the prefix search of List2).

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>

class MainState;
class QListWidget;
class QMimeData;
class QMouseEvent;
class QPixmap;
class WeekForm;

class EntryDragDrop : public QObject
{
    Q_OBJECT
public:
    static constexpr char entryMimeType[] = "application/x-velda-entry";

    EntryDragDrop(WeekForm &form, MainState &state, QObject *parent = nullptr);

    // The drop of the pending drag on day list i.
    void dropOnDay(int day);
    // The drop on the window's own background: delete after the question.
    void dropOnBackground();
    // The Delete key in day list i.
    void deleteKey(int day);

    // Starts the drag of line `row` of `list` (the drag image over that line), the state
    // holders already set. Returns when the drag has ended.
    void startDrag(QListWidget *list, int row, QPoint pressPos);

signals:
    // Just before a drag runs: its data and image.
    void dragStarted(const QMimeData *mime, const QPixmap &image);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool pressDayList(int day, QListWidget *list, QMouseEvent *event);
    void pressLastYearList(int j, QListWidget *list, QMouseEvent *event);
    bool dropAllowed(int day) const;
    // Removes the entry in Label8 from its day list Label28, today's list and List2.
    void removeSource();
    void askAndDelete();
    bool isBackground(QPoint formPos) const;
    int dayOf(QObject *viewport) const;
    int lastYearOf(QObject *viewport) const;

    WeekForm &m_form;
    MainState &m_state;
    QListWidget *m_days[14] = {};
    QListWidget *m_lastYear[7] = {};

    // The press that may become a drag.
    QPointer<QListWidget> m_pressList;
    int m_pressRow = -1;
    QPoint m_pressPos;
};
