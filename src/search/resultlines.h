#pragma once
// The lines of a search result as code page 932 bytes, all in one buffer: a search over a
// million entries copies its lines at memory speed instead of making a million small strings,
// and a list shows them by decoding only the lines it paints.

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <cstring>
#include <vector>

class ResultLines
{
public:
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QByteArrayView at(qsizetype i) const
    {
        const qsizetype begin = i == 0 ? 0 : m_ends[size_t(i - 1)];
        return QByteArrayView(m_bytes.constData() + begin, m_ends[size_t(i)] - begin);
    }
    QByteArrayView last() const { return at(size() - 1); }

    void clear()
    {
        m_bytes.clear();
        m_ends.clear();
        m_used = 0;
    }
    // Adds one line made of a and b.
    void append(QByteArrayView a, QByteArrayView b = {})
    {
        const qsizetype n = a.size() + b.size();
        if (m_used + n > m_bytes.size())
            grow(m_used + n);
        char *p = m_data + m_used;
        if (!a.isEmpty())
            std::memcpy(p, a.data(), size_t(a.size()));
        if (!b.isEmpty())
            std::memcpy(p + a.size(), b.data(), size_t(b.size()));
        m_used += n;
        m_ends.push_back(m_used);
    }

private:
    // The buffer doubles, so a million lines cost a few moves of it, and a large buffer is
    // moved by the system without copying.
    void grow(qsizetype need)
    {
        m_bytes.resize(std::max(need, 2 * m_bytes.size() + 4096));
        m_data = m_bytes.data();
    }

    QByteArray m_bytes; // the lines, then unused room
    char *m_data = nullptr;
    qsizetype m_used = 0;
    std::vector<qsizetype> m_ends; // where each line ends in m_bytes
};
