#pragma once
// The system clipboard, text only.

#include <QString>

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
};
