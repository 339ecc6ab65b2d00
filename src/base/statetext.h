#pragma once
// A text whose change runs its handlers at once: assigning a different text runs every
// handler synchronously, before set() returns; assigning the same text does nothing.
// Handlers may assign other holders (or this one) again; such chains nest.

#include <QByteArray>
#include <functional>
#include <vector>

class StateText
{
public:
    using Handler = std::function<void()>;

    explicit StateText(QByteArray initial = {})
        : m_text(std::move(initial))
    {}
    StateText(const StateText &) = delete;
    StateText &operator=(const StateText &) = delete;

    const QByteArray &text() const { return m_text; }
    operator const QByteArray &() const { return m_text; }

    void set(const QByteArray &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        // Copy: a handler may add handlers while it runs.
        const auto handlers = m_handlers;
        for (const auto &h : handlers)
            h();
    }
    StateText &operator=(const QByteArray &text)
    {
        set(text);
        return *this;
    }

    void onChange(Handler h) { m_handlers.push_back(std::move(h)); }

private:
    QByteArray m_text;
    std::vector<Handler> m_handlers;
};
