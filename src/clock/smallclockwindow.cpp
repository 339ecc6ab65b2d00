#include "clock/smallclockwindow.h"

#include "forms/smallform.h"
#include "mainwin/mainstate.h"

// A placeholder until the small clock window's behaviour is built.
SmallClockWindow::SmallClockWindow(Settings &settings, Services &services, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_services(services)
    , m_form(std::make_unique<SmallForm>())
{
}

SmallClockWindow::~SmallClockWindow() = default;

void SmallClockWindow::open(const QList<QByteArray> &, bool)
{
    m_form->show();
}

SmallForm *SmallClockWindow::form() const { return m_form.get(); }

void SmallClockWindow::raiseWindow()
{
    m_form->showNormal();
    m_form->raise();
    m_form->activateWindow();
}
