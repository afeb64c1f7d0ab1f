#include "bench/two_step_page_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/text/cp936_high_byte.h"
#include "engine/text/page_text_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bench {
namespace {

// Copies the ASCII bytes at the front of in[0, size) to out, widened; returns how many bytes
// it took. May write up to one block of characters past that count, but never past out + size.
std::size_t copyAsciiRun(const unsigned char* in, std::size_t size, char16_t* out) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= size) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Widen all sixteen bytes first; characters past the first high byte are overwritten
        // by the caller, which is cheaper than storing only the ASCII ones.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (high != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(high));
        }
        i += 16;
    }
#else
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    while (i + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        if ((word & kHighBits) != 0) {
            break;
        }
        for (std::size_t k = 0; k < 8; ++k) {
            out[i + k] = in[i + k];
        }
        i += 8;
    }
#endif
    while (i < size && in[i] < 0x80) {
        out[i] = in[i];
        ++i;
    }
    return i;
}

std::u16string decode(std::string_view bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // Every byte gives at most one character, so the text never outgrows the byte count.
    std::u16string text(size, u'\0');
    char16_t* out = text.data();
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < size) {
        // Output lags input (o <= i), so the run copy's block writes stay inside the text.
        const std::size_t ascii = copyAsciiRun(in + i, size - i, out + o);
        i += ascii;
        o += ascii;
        // Dense Chinese text: stay on the byte path while high bytes follow each other.
        while (i < size && in[i] >= 0x80) {
            const engine::cp936::HighByteCharacter decoded =
                engine::cp936::decodeHighByte(in, i, size);
            out[o++] = decoded.character;
            i += decoded.length;
        }
    }
    text.resize(o);
    return text;
}

}  // namespace

std::u16string decodeThenStrip(std::string_view bytes) {
    std::u16string text = decode(bytes);
    text.resize(engine::kernels::activeKernels().strip(text.data(), text.size()));
    return text;
}

}  // namespace bench
