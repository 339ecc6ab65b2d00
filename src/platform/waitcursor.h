#pragma once
// The waiting pointer while the guard lives. Guards nest: the pointer turns back to normal
// when the last one ends.

class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // The normal pointer before the guard ends (e.g. before an error message); idempotent.
    void release();

private:
    bool m_active = true;
};
