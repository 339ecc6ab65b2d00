#pragma once
// Byte scans of the data files' lines, sixteen bytes at a time where the processor has
// SSE2. A double quote, CR and LF are never the trail byte of a double-byte character, so a
// plain byte scan finds them.

#include <QtAlgorithms>
#include <QtGlobal>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace linescan {

// The first double quote, CR or LF in [p, end); end when there is none.
Q_ALWAYS_INLINE const char *findQuoteOrLineEnd(const char *p, const char *end)
{
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, lf));
        const int mask = _mm_movemask_epi8(hit);
        if (mask)
            return p + qCountTrailingZeroBits(uint(mask));
    }
#endif
    for (; p < end; ++p) {
        if (*p == '"' || *p == '\r' || *p == '\n')
            break;
    }
    return p;
}

// The same in a short stretch [p, limit) of data that goes on to end: one look at sixteen
// bytes where the data holds them.
Q_ALWAYS_INLINE const char *findQuoteOrLineEndWithin(const char *p, const char *limit,
                                                     const char *end)
{
#ifdef __SSE2__
    if (end - p >= 16 && limit - p <= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
        const uint mask = uint(_mm_movemask_epi8(hit)) | (1u << (limit - p));
        return p + qCountTrailingZeroBits(mask);
    }
#endif
    return findQuoteOrLineEnd(p, limit);
}

// The first CR or LF in [p, end); end when there is none.
inline const char *findLineEnd(const char *p, const char *end)
{
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (mask)
            return p + qCountTrailingZeroBits(uint(mask));
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\r' || *p == '\n')
            break;
    }
    return p;
}

// LF bytes in [p, p + n): the number of entries to expect.
inline qsizetype countLineEnds(const char *p, qsizetype n)
{
    qsizetype count = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    // A byte counter per lane (a match subtracts -1), summed before it can overflow.
    const __m128i lf = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
        __m128i counts = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, lf));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    }
#endif
    for (; i < n; ++i)
        count += p[i] == '\n';
    return count;
}

} // namespace linescan
