#pragma once
// The small clock window `samll`: a borderless strip in a top corner of the screen that stands
// in for the main window, with the date and time, the number of today's entries, their texts
// when expanded, and the reminder and hourly chime.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <memory>

class SmallForm;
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
    // start-up when there are entries, and shows it.
    void open(const QList<QByteArray> &todayList, bool atStartUp);

    SmallForm *form() const;
    // A second start of the program: restore and raise the window.
    void raiseWindow();

signals:
    // A double click on the title or the list: the caller reads the window position again,
    // shows the main window, sets smallClockMode to 0 and destroys this window.
    void returnRequested();

private:
    Settings &m_settings;
    Services &m_services;
    std::unique_ptr<SmallForm> m_form;
};
