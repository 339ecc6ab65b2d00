#pragma once
// Turns the signals by which a desktop session or the user ends a program (SIGTERM, SIGHUP,
// SIGINT) into a Qt signal on the event loop, so the program can save before it goes
// instead of being cut off mid-way.

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Only one may exist; it installs the handlers and removes them again when it goes.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier *m_notifier = nullptr;
};
