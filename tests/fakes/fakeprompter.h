#pragma once
#include "platform/prompter.h"

#include <QList>
#include <QStringList>
#include <deque>

// Answers questions from a queue and records every box and dialog it was shown. An empty
// queue answers with the box's preselected button and cancels file dialogs.
class FakePrompter : public Prompter
{
public:
    Answer message(const Message &m) override
    {
        messages.append(m);
        if (answers.empty())
            return m.defaultAnswer;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> chooseFile(const FileDialog &d) override
    {
        dialogs.append(d);
        if (files.empty())
            return std::nullopt;
        const std::optional<QString> f = std::move(files.front());
        files.pop_front();
        return f ? std::optional<QString>(*f) : std::nullopt;
    }

    std::deque<Answer> answers;
    std::deque<std::optional<QString>> files; // nullopt: cancelled
    QList<Message> messages;
    QList<FileDialog> dialogs;
};
