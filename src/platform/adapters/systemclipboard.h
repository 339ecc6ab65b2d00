/*
 * Declares a stateless text clipboard that keeps no copy of its own.
 */
#pragma once
#include "platform/services/clipboard.h"

// The desktop's clipboard (QGuiApplication::clipboard()).
class SystemClipboard : public Clipboard
{
public:
    QString text() const override;
    void setText(const QString &text) override;
};
