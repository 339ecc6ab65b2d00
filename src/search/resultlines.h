#pragma once
// The lines of a search result as code page 932 bytes, all in one buffer: a search over a
// million entries copies its lines at memory speed instead of making a million small strings,
// and a list shows them by decoding only the lines it paints.

#include <QByteArray>
#include <QByteArrayView>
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
    }
    // Adds one line made of a and b.
    void append(QByteArrayView a, QByteArrayView b = {})
    {
        m_bytes.append(a);
        m_bytes.append(b);
        m_ends.push_back(m_bytes.size());
    }
    void reserve(qsizetype lines, qsizetype bytes)
    {
        m_ends.reserve(size_t(lines));
        m_bytes.reserve(bytes);
    }

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_ends; // where each line ends in m_bytes
};
