#pragma once
#include "platform/services/calculatorlauncher.h"

#include <QString>
#include <QStringList>

// The first of the usual desktop calculators found on PATH, started detached and without a
// shell. Nothing happens when none is installed or it fails to start.
class DesktopCalculator : public CalculatorLauncher
{
public:
    // searchPaths empty: the PATH of the environment.
    explicit DesktopCalculator(QStringList candidates = defaultCandidates(),
                               QStringList searchPaths = {});
    void launch() override;

    // The full path of the first candidate that is installed, or empty.
    QString findProgram() const;
    static QStringList defaultCandidates();

private:
    QStringList m_candidates;
    QStringList m_searchPaths;
};
