#pragma once
// A named operation that one panel registers and the others call. Calling an operation that
// nobody has registered does nothing and gives the fallback result, so a panel can be built
// and tested without the others.

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

template<class Signature> class Operation;

template<class... Args> class Operation<void(Args...)>
{
public:
    void set(std::function<void(Args...)> f) { m_f = std::move(f); }
    bool isSet() const { return bool(m_f); }
    void operator()(Args... args) const
    {
        if (m_f)
            m_f(std::forward<Args>(args)...);
    }

private:
    std::function<void(Args...)> m_f;
};

template<class R, class... Args> class Operation<R(Args...)>
{
public:
    explicit Operation(R fallback = R{})
        : m_fallback(std::move(fallback))
    {}
    void set(std::function<R(Args...)> f) { m_f = std::move(f); }
    bool isSet() const { return bool(m_f); }
    R operator()(Args... args) const { return m_f ? m_f(std::forward<Args>(args)...) : m_fallback; }

private:
    std::function<R(Args...)> m_f;
    R m_fallback;
};

// A notification that one object raises and any number of others handle, each for its own
// controls, in the order they subscribed. Raising one nobody subscribed to does nothing.
template<class... Args> class Notification
{
public:
    void subscribe(std::function<void(Args...)> f) { m_handlers.push_back(std::move(f)); }
    void operator()(const Args &...args) const
    {
        for (const auto &f : m_handlers)
            f(args...);
    }

private:
    std::vector<std::function<void(Args...)>> m_handlers;
};
