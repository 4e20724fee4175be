/*
 * Compares two equally long buffers in groups of 256 bytes to find the first group that differs;
 * the copy builds on that search and writes just the differing groups. The first search picks a
 * compare routine for the processor and keeps it for later calls. The vector routines take whole
 * groups and leave a shorter last one to the bytewise routine, so each choice gives the same
 * result.
 */
#include "core/unchanged_span.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MORVATH_UNCHANGED_X86 1
#endif

namespace morvath {
namespace {

using Skip = std::size_t (*)(const std::uint8_t*, const std::uint8_t*, std::size_t, std::size_t);

std::size_t skipBytewise(const std::uint8_t* state, const std::uint8_t* baseline, std::size_t from,
                         std::size_t size) {
    for (; from < size; from += kUnchangedGroup) {
        if (std::memcmp(state + from, baseline + from, std::min(kUnchangedGroup, size - from)) != 0) return from;
    }
    // Returns size rather than from, which a short last group has carried past the end.
    return size;
}

#if defined(MORVATH_UNCHANGED_X86)
// A group is the OR of its XORed vectors: one test per group, and each vector of the state is
// loaded and XORed with the baseline's in two instructions.
__attribute__((target("avx2"))) std::size_t skipAvx2(const std::uint8_t* state, const std::uint8_t* baseline,
                                                     std::size_t from, std::size_t size) {
    constexpr int kVectors = kUnchangedGroup / sizeof(__m256i);
    // The unsigned subtraction needs from <= size: skipUnchanged sees to that at the start, and
    // steps of whole groups keep it so.
    for (; size - from >= kUnchangedGroup; from += kUnchangedGroup) {
        const auto* s = reinterpret_cast<const __m256i*>(state + from);
        const auto* b = reinterpret_cast<const __m256i*>(baseline + from);
        __m256i any = _mm256_xor_si256(_mm256_loadu_si256(s), _mm256_loadu_si256(b));
        for (int k = 1; k < kVectors; ++k) {
            any = _mm256_or_si256(any, _mm256_xor_si256(_mm256_loadu_si256(s + k), _mm256_loadu_si256(b + k)));
        }
        if (!_mm256_testz_si256(any, any)) return from;
    }
    return skipBytewise(state, baseline, from, size);  // the short last group
}
#endif

#if defined(__SSE2__)
std::size_t skipSse2(const std::uint8_t* state, const std::uint8_t* baseline, std::size_t from, std::size_t size) {
    constexpr int kVectors = kUnchangedGroup / sizeof(__m128i);
    for (; size - from >= kUnchangedGroup; from += kUnchangedGroup) {
        const auto* s = reinterpret_cast<const __m128i*>(state + from);
        const auto* b = reinterpret_cast<const __m128i*>(baseline + from);
        __m128i any = _mm_xor_si128(_mm_loadu_si128(s), _mm_loadu_si128(b));
        for (int k = 1; k < kVectors; ++k) {
            any = _mm_or_si128(any, _mm_xor_si128(_mm_loadu_si128(s + k), _mm_loadu_si128(b + k)));
        }
        // Each zero byte sets one of 16 mask bits, so 0xFFFF means that the whole group is equal.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF) return from;
    }
    return skipBytewise(state, baseline, from, size);
}
#endif

Skip chooseSkip() {
#if defined(MORVATH_UNCHANGED_X86)
    if (__builtin_cpu_supports("avx2")) return skipAvx2;
#endif
#if defined(__SSE2__)
    return skipSse2;
#else
    return skipBytewise;
#endif
}

}  // namespace

std::size_t skipUnchanged(const std::uint8_t* state, const std::uint8_t* baseline, std::size_t from,
                          std::size_t size) {
    static const Skip chosen = chooseSkip();
    return from >= size ? size : chosen(state, baseline, from, size);
}

void copyChanged(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
    // With 600 bytes and one difference at byte 300, the group at 256 is copied, the search
    // resumes at 512 and the last 88 bytes compare equal.
    for (std::size_t at = skipUnchanged(from, to, 0, size); at < size; at = skipUnchanged(from, to, at, size)) {
        const std::size_t n = std::min(kUnchangedGroup, size - at);
        std::memcpy(to + at, from + at, n);
        at += n;
    }
}

}  // namespace morvath
