#include "platform/adapters/desktopcalculator.h"

#include <QProcess>
#include <QStandardPaths>

DesktopCalculator::DesktopCalculator(QStringList candidates, QStringList searchPaths)
    : m_candidates(std::move(candidates))
    , m_searchPaths(std::move(searchPaths))
{}

QStringList DesktopCalculator::defaultCandidates()
{
    // galculator first: the setup script installs it, so every machine set up by it starts
    // the same calculator; the others serve a machine set up by hand.
    return {QStringLiteral("galculator"),
            QStringLiteral("gnome-calculator"),
            QStringLiteral("kcalc"),
            QStringLiteral("mate-calc"),
            QStringLiteral("qalculate-gtk"),
            QStringLiteral("qalculate-qt"),
            QStringLiteral("xfce4-calculator"),
            QStringLiteral("xcalc")};
}

QString DesktopCalculator::findProgram() const
{
    for (const QString &name : m_candidates) {
        const QString path = QStandardPaths::findExecutable(name, m_searchPaths);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void DesktopCalculator::launch()
{
    const QString program = findProgram();
    if (!program.isEmpty())
        QProcess::startDetached(program, {});
}
