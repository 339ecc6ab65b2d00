#pragma once
#include "platform/services/singleinstance.h"

// Answers claim() with what the test set; requestRaise() plays a second start.
class FakeSingleInstance : public SingleInstance
{
public:
    explicit FakeSingleInstance(Claim answer = Claim::First)
        : result(answer)
    {}
    Claim claim() override
    {
        ++claims;
        return result;
    }
    void setRaiseHandler(std::function<void()> handler) override { m_raise = std::move(handler); }
    void requestRaise()
    {
        if (m_raise)
            m_raise();
    }

    Claim result;
    int claims = 0;

private:
    std::function<void()> m_raise;
};
