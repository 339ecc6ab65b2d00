#include "platform/tuning/vectorstate.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace {
// Compiled for AVX on its own, so the rest of the program keeps its baseline; only called
// after the processor (and the system's saving of the AVX state) has been checked, since
// the instruction faults on a processor without AVX.
__attribute__((target("avx"))) void zeroUpper()
{
    _mm256_zeroupper();
}
} // namespace

void clearVectorUpperState()
{
    // __builtin_cpu_supports("avx") is true only when the system also saves the AVX state.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        zeroUpper();
}
#else
void clearVectorUpperState() {}
#endif
