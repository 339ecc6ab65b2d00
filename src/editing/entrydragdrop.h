#pragma once
// Selecting, dragging, copying, moving and deleting entries in the week view.
//
// Every source of entries starts its drag through state/entrydrag (the protocol of Label8,
// Label28 and Label29 is described there); this owns the day lists' and the last-year lists'
// presses and every drop: a drop on a day list copies (or moves, for a day list source) the
// entry there; a drop on the window's background or the Delete key deletes it after a
// question.
//
// Registers Label8's change handler (the prefix search of List2).

#include "state/entrydrag.h"

#include <QByteArray>
#include <QObject>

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
    EntryDragDrop(WeekForm &form, MainState &state, QObject *parent = nullptr);

    // The drop of the pending drag on day list i.
    void dropOnDay(int day);
    // The drop on the window's own background: delete after the question.
    void dropOnBackground();
    // The Delete key in day list i.
    void deleteKey(int day);

signals:
    // Just before a drag runs: its data and image.
    void dragStarted(const QMimeData *mime, const QPixmap &image);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window's own background as a drop target.
    bool formEvent(QEvent *event);
    // The press on a list that may become the drag of its entry (state/entrydrag).
    bool pressOrDrag(int day, int lastYear, QListWidget *list, QEvent *event);
    // The drops, double clicks and keys of day list `day` (-1 for a last-year list).
    bool listEvent(int day, QListWidget *list, bool onViewport, QEvent *event);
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

    entrydrag::Press m_press;
};
