#pragma once
#include "platform/services/clipboard.h"

// A clipboard of its own, so tests neither see nor change the desktop's.
class FakeClipboard : public Clipboard
{
public:
    QString text() const override { return content; }
    void setText(const QString &text) override { content = text; }
    QString content;
};
