#include "session/sha256_block.h"

#include <atomic>
#include <exception>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define NUV_SHA256_X86 1
#endif

namespace sha256_block {
namespace {

std::atomic<bool>& hardwareHeldOff() {
    static std::atomic<bool> off{false};
    return off;
}

}  // namespace

bool hardware() {
#ifdef NUV_SHA256_X86
    static const bool present = __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
    return present && !hardwareHeldOff().load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void holdHardwareOff(bool off) {
    hardwareHeldOff().store(off, std::memory_order_relaxed);
}

#ifdef NUV_SHA256_X86
// The round instruction works on the state split as (A, B, E, F) and (C, D, G, H), highest lane
// first, two rounds at a time; the schedule instructions extend four message words at a time.
__attribute__((target("sha,sse4.1"))) void compress(std::array<std::uint32_t, 8>& state,
                                                    const std::uint32_t* words) {
    // Temporaries are named by their lanes lowest first; abef and cdgh as the instructions name them.
    const __m128i abcd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data()));
    const __m128i efgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data() + 4));
    const __m128i badc = _mm_shuffle_epi32(abcd, 0xB1);
    const __m128i hgfe = _mm_shuffle_epi32(efgh, 0x1B);
    const __m128i abefStart = _mm_alignr_epi8(badc, hgfe, 8);
    const __m128i cdghStart = _mm_blend_epi16(hgfe, badc, 0xF0);
    __m128i abef = abefStart;
    __m128i cdgh = cdghStart;

    __m128i schedule[4];
    for (int i = 0; i < 4; ++i)
        schedule[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * i));
#pragma GCC unroll 16
    for (int group = 0; group < 16; ++group) {
        const __m128i message = schedule[group & 3];
        const __m128i wk =
            _mm_add_epi32(message, _mm_load_si128(reinterpret_cast<const __m128i*>(_kk.data() + 4 * group)));
        // After two rounds the old (A, B, E, F) becomes (C, D, G, H).
        const __m128i abefTwo = _mm_sha256rnds2_epu32(cdgh, abef, wk);
        const __m128i abefFour = _mm_sha256rnds2_epu32(abef, abefTwo, _mm_shuffle_epi32(wk, 0x0E));
        cdgh = abefTwo;
        abef = abefFour;
        if (group < 12) {
            // Words 4(group+4) .. +3 from the four groups in hand: sigma0 terms and the t-16 words
            // by MSG1, the t-7 words added by hand, the sigma1 terms by MSG2.
            const __m128i next = schedule[(group + 1) & 3];
            const __m128i third = schedule[(group + 2) & 3];
            const __m128i fourth = schedule[(group + 3) & 3];
            const __m128i partial =
                _mm_add_epi32(_mm_sha256msg1_epu32(message, next), _mm_alignr_epi8(fourth, third, 4));
            schedule[group & 3] = _mm_sha256msg2_epu32(partial, fourth);
        }
    }
    abef = _mm_add_epi32(abef, abefStart);
    cdgh = _mm_add_epi32(cdgh, cdghStart);
    const __m128i abefInLanes = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i ghcd = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), _mm_blend_epi16(abefInLanes, ghcd, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data() + 4), _mm_alignr_epi8(ghcd, abefInLanes, 8));
}
#else
void compress(std::array<std::uint32_t, 8>&, const std::uint32_t*) {
    // hardware() is never true on this architecture.
    std::terminate();
}
#endif

}  // namespace sha256_block

#ifdef NUV_SHA256_X86
#undef NUV_SHA256_X86
#endif
