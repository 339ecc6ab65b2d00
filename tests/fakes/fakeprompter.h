#pragma once
#include "platform/services/prompter.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <utility>

// Answers questions from a queue and records every box and dialog it was shown. An empty
// queue answers with the box's preselected button and cancels file dialogs; print dialogs
// are cancelled unless printOn is set.
class FakePrompter : public Prompter
{
public:
    Answer message(const Message &m) override
    {
        messages.append(m);
        Answer a = m.defaultAnswer;
        if (!answers.empty()) {
            a = answers.front();
            answers.pop_front();
        }
        // The real box runs the event loop (and with it the timers) until it is answered.
        if (whileMessageOpen)
            std::exchange(whileMessageOpen, {})();
        return a;
    }
    std::optional<QString> chooseFile(const FileDialog &d) override
    {
        dialogs.append(d);
        if (whileDialogOpen)
            std::exchange(whileDialogOpen, {})();
        if (files.empty())
            return std::nullopt;
        // A plain QString and a flag: GCC 12 misreads a moved-from optional<QString> at -O2.
        const bool chosen = files.front().has_value();
        const QString f = chosen ? *files.front() : QString();
        files.pop_front();
        if (!chosen)
            return std::nullopt;
        return f;
    }

    // Cancelled unless a test gives a device to print on (its page layout stands for the paper
    // chosen in the dialog).
    Printed print(const QString &title,
                  const std::function<bool(QPagedPaintDevice &)> &paint) override
    {
        printTitles.append(title);
        if (!printOn)
            return Printed::Cancelled;
        return paint(*printOn) ? Printed::Done : Printed::Failed;
    }

    // Each runs once, while the next message box or file dialog is open (before it answers).
    std::function<void()> whileMessageOpen;
    std::function<void()> whileDialogOpen;
    std::deque<Answer> answers;
    std::deque<std::optional<QString>> files; // nullopt: cancelled
    QList<Message> messages;
    QList<FileDialog> dialogs;
    QPagedPaintDevice *printOn = nullptr;
    QStringList printTitles;
};
