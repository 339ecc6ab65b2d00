#pragma once
// The waiting pointer itself: Qt's override cursor, whose begins and ends nest. Guarded by a
// WaitScope: `WaitScope wait(WaitCursor::instance());`.

#include "platform/services/waitsignal.h"

class WaitCursor : public WaitSignal
{
public:
    static WaitCursor &instance();

    void beginWait() override;
    void endWait() override;
};
