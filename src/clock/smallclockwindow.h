#pragma once
// The small clock window `samll`: a borderless strip in a top corner of the screen that stands
// in for the main window, with the date and time, the number of today's entries, their texts
// when expanded, and the reminder and hourly chime.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPoint>
#include <memory>

class FormLabel;
class SmallForm;
class QWidget;
class ListWidgetLines;
class Reminder;
struct Settings;
struct Services;

class SmallClockWindow : public QObject
{
    Q_OBJECT
public:
    SmallClockWindow(Settings &settings, Services &services, QObject *parent = nullptr);
    ~SmallClockWindow() override;

    // The opening steps: loads the window with a copy of today's list (marks included), places
    // it in its corner at top 10, writes its date line and the entry count, expands it at
    // start-up when there are entries, shows it, starts its clock and sets smallClockMode to 1.
    void open(const QList<QByteArray> &todayList, bool atStartUp);

    SmallForm *form() const;
    // A second start of the program: restore and raise the window.
    void raiseWindow();

    // One tick of Timer1 (6000 ms): date line, clock text (its change chimes), reminder time
    // text, reminder.
    void ClockTick();
    // A click on the title: collapse when expanded, expand when collapsed.
    void toggleHeight();
    bool isExpanded() const;
    const Reminder &reminder() const { return *m_reminder; }

signals:
    // A double click on the title or the list, sent from the event loop (never from inside
    // the clicked control's handler), under the waiting pointer: the caller reads the window
    // position again, shows the main window, sets smallClockMode to 0 and destroys this
    // window.
    void returnRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void returnToMainWindow();
    bool titleMouse(QEvent *event);

    Settings &m_settings;
    Services &m_services;
    std::unique_ptr<SmallForm> m_form;
    std::unique_ptr<Reminder> m_reminder;
    std::unique_ptr<ListWidgetLines> m_list1;
    FormLabel *m_title = nullptr;  // Label3
    QWidget *m_listArea = nullptr; // List1's viewport
    bool m_returning = false;
    // Dragging by the title.
    bool m_titlePressed = false;
    bool m_dragged = false;
    QPoint m_pressOffset;
};
