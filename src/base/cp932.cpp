#include "base/cp932.h"

#include <QtAlgorithms>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace cp932 {

namespace {

// One converter per direction and thread, opened on first use: opening one costs far more
// than a short conversion, and toUnicode runs for every text a widget shows.
iconv_t converter(const char *to, const char *from)
{
    struct Cache
    {
        iconv_t toUtf8 = reinterpret_cast<iconv_t>(-1);
        iconv_t fromUtf8 = reinterpret_cast<iconv_t>(-1);
        ~Cache()
        {
            if (toUtf8 != reinterpret_cast<iconv_t>(-1))
                iconv_close(toUtf8);
            if (fromUtf8 != reinterpret_cast<iconv_t>(-1))
                iconv_close(fromUtf8);
        }
    };
    thread_local Cache cache;
    iconv_t &cd = std::strcmp(to, "UTF-8") == 0 ? cache.toUtf8 : cache.fromUtf8;
    if (cd == reinterpret_cast<iconv_t>(-1))
        cd = iconv_open(to, from);
    return cd;
}

// One conversion through iconv; false on an invalid or unconvertible sequence.
bool convert(const char *to, const char *from, QByteArrayView in, QByteArray &out)
{
    iconv_t cd = converter(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // a failed call may have left a state
    // A code page 932 byte becomes at most three UTF-8 bytes; UTF-8 never grows.
    out.resize(in.size() * 3 + 16);
    char *src = const_cast<char *>(in.data());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    bool ok = true;
    if (srcLeft > 0 && iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1))
        ok = false;
    if (ok && iconv(cd, nullptr, nullptr, &dst, &dstLeft) == size_t(-1))
        ok = false;
    out.resize(out.size() - qsizetype(dstLeft));
    return ok;
}

// Decodes one character's bytes; nullopt when they are not valid code page 932.
std::optional<QString> decodeExact(QByteArrayView s)
{
    QByteArray utf8;
    if (!convert("UTF-8", "CP932", s, utf8))
        return std::nullopt;
    return QString::fromUtf8(utf8);
}

} // namespace

qsizetype charLength(QByteArrayView s, qsizetype pos)
{
    if (pos + 1 < s.size() && isLeadByte(uchar(s[pos])) && isTrailByte(uchar(s[pos + 1])))
        return 2;
    return 1;
}

QByteArray cut(QByteArrayView s, qsizetype n)
{
    if (n <= 0)
        return {};
    if (s.size() <= n)
        return s.toByteArray();
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype len = charLength(s, pos);
        if (pos + len > n)
            break;
        pos += len;
    }
    return s.first(pos).toByteArray();
}

QByteArray pad(QByteArrayView s, qsizetype n)
{
    QByteArray out = s.toByteArray();
    if (out.size() < n)
        out.append(n - out.size(), ' ');
    return out;
}

QByteArray rtrim(QByteArrayView s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return s.first(n).toByteArray();
}

namespace {
inline unsigned char foldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? uchar(c + ('a' - 'A')) : c;
}
} // namespace

int compareFoldedBytewise(QByteArrayView a, QByteArrayView b)
{
    // Both strings are equal up to the first difference, so their character boundaries agree
    // up to there: one flag tells whether the current byte is a trail byte in both.
    const qsizetype n = std::min(a.size(), b.size());
    bool trail = false;
    for (qsizetype i = 0; i < n; ++i) {
        unsigned char ca = uchar(a[i]);
        unsigned char cb = uchar(b[i]);
        if (!trail) {
            ca = foldAscii(ca);
            cb = foldAscii(cb);
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
        trail = !trail && isLeadByte(ca) && i + 1 < a.size() && isTrailByte(uchar(a[i + 1])) &&
                i + 1 < b.size() && isTrailByte(uchar(b[i + 1]));
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int compareFolded(QByteArrayView a, QByteArrayView b)
{
    // Find the first byte that differs at all, eight at a time. Folding cannot make equal
    // bytes differ, so the strings agree under folding up to there; and when neither of the
    // two bytes is an upper-case letter, folding leaves them as they are whether or not they
    // are trail bytes, so they decide. Only a case difference needs to know whether the byte
    // is a trail byte.
    const qsizetype n = std::min(a.size(), b.size());
    const uchar *pa = reinterpret_cast<const uchar *>(a.data());
    const uchar *pb = reinterpret_cast<const uchar *>(b.data());
    qsizetype i = 0;
    for (;;) {
        for (; i + 8 <= n; i += 8) {
            quint64 wa, wb;
            std::memcpy(&wa, pa + i, 8);
            std::memcpy(&wb, pb + i, 8);
            if (wa != wb) {
                const quint64 x = qFromLittleEndian(wa) ^ qFromLittleEndian(wb);
                i += qCountTrailingZeroBits(x) / 8;
                break;
            }
        }
        for (; i < n && pa[i] == pb[i]; ++i) {
        }
        if (i >= n) {
            if (a.size() == b.size())
                return 0;
            return a.size() < b.size() ? -1 : 1;
        }
        const uchar ca = pa[i];
        const uchar cb = pb[i];
        if (!(ca >= 'A' && ca <= 'Z') && !(cb >= 'A' && cb <= 'Z'))
            return ca < cb ? -1 : 1;
        // The byte after a byte that cannot lead starts a character; from there the lead-range
        // bytes pair up (each is a valid trail byte as well), so an odd run of them before i
        // makes byte i the trail byte of the last pair, when it is a trail byte in both.
        qsizetype j = i;
        while (j > 0 && isLeadByte(pa[j - 1]))
            --j;
        const bool trail = ((i - j) & 1) && isTrailByte(ca) && isTrailByte(cb);
        const uchar fa = trail ? ca : foldAscii(ca);
        const uchar fb = trail ? cb : foldAscii(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
        // Letters of another case only: a letter leads no character, so the next byte starts
        // one and the search goes on from it.
        ++i;
    }
}

bool startsWithFolded(QByteArrayView s, QByteArrayView prefix)
{
    return s.size() >= prefix.size() && compareFolded(s.first(prefix.size()), prefix) == 0;
}

qsizetype indexOfChar(QByteArrayView s, char c, qsizetype from)
{
    qsizetype pos = 0;
    while (pos < s.size()) {
        qsizetype len = charLength(s, pos);
        if (len == 1 && pos >= from && s[pos] == c)
            return pos;
        pos += len;
    }
    return -1;
}

bool converterAvailable()
{
    static const bool ok = [] {
        QByteArray out;
        // ア, 表 (trail byte 0x5C) and a half-width katakana must survive the trip.
        const QByteArray probe("\x83\x41\x95\x5c\xb1", 5);
        if (!convert("UTF-8", "CP932", probe, out))
            return false;
        QByteArray back;
        return convert("CP932", "UTF-8", out, back) && back == probe;
    }();
    return ok;
}

QString toUnicode(QByteArrayView s)
{
    // Fast path: plain ASCII needs no converter.
    bool ascii = true;
    for (char c : s) {
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(s.data(), s.size());
    QByteArray utf8;
    if (convert("UTF-8", "CP932", s, utf8))
        return QString::fromUtf8(utf8);
    // Some bytes are not valid: decode character by character.
    QString out;
    qsizetype pos = 0;
    while (pos < s.size()) {
        qsizetype len = charLength(s, pos);
        if (auto ch = decodeExact(s.sliced(pos, len)))
            out += *ch;
        else
            out += QChar(QChar::ReplacementCharacter);
        pos += len;
    }
    return out;
}

std::optional<QByteArray> fromUnicode(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    QByteArray out;
    if (!convert("CP932", "UTF-8", utf8, out))
        return std::nullopt;
    return out;
}

QString firstUnencodable(const QString &s)
{
    for (qsizetype i = 0; i < s.size();) {
        qsizetype len = (s[i].isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
        QString ch = s.mid(i, len);
        if (!fromUnicode(ch))
            return ch;
        i += len;
    }
    return {};
}

bool isValid(QByteArrayView s)
{
    QByteArray utf8;
    return convert("UTF-8", "CP932", s, utf8);
}

} // namespace cp932
