// Page text from code page 936 bytes: the one-pass decoder fetchPage uses beside ICU's
// "windows-936-2000" decoding alone, on the same pages in one run; the same decoder on each
// kernel set; and the page text in two fast steps, decoding then stripping, as the yardstick of
// doing both in one pass.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <array>
#include <string>
#include <vector>

#include "bench/sample_pages.h"
#include "bench/two_step_page_text.h"
#include "engine/engine.h"
#include "engine/text/page_text_kernels.h"

namespace {

constexpr std::size_t kPageSize = 256 * 1024;

enum Page { kAscii, kResult, kDenseChinese, kUtf8, kShortRuns };
constexpr Page kPages[] = {kAscii, kResult, kDenseChinese, kUtf8, kShortRuns};

const std::string& page(Page which) {
    static const std::string pages[] = {bench::asciiPage(kPageSize), bench::resultPage(kPageSize),
                                        bench::denseChinesePage(kPageSize),
                                        bench::utf8Page(kPageSize),
                                        bench::shortRunsPage(kPageSize)};
    return pages[which];
}

std::u16string decodeStrippedOn(const engine::kernels::KernelSet& set, const std::string& bytes) {
    std::u16string text(bytes.size(), u'\0');
    text.resize(set.decodeStripped(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   bytes.size(), text.data()));
    return text;
}

// Whether every way of making the page text of `bytes` gives the plain decoder's text.
bool allAgree(const std::string& bytes) {
    std::u16string expected = engine::decodeCp936(bytes);
    engine::stripBlanks(expected);
    bool same =
        engine::decodeCp936Stripped(bytes) == expected && bench::decodeThenStrip(bytes) == expected;
    for (const engine::kernels::KernelSet* set : engine::kernels::supportedKernelSets()) {
        same = same && decodeStrippedOn(*set, bytes) == expected;
    }
    return same;
}

// The page of the benchmark's argument, or nullptr (and the benchmark skipped) when a decoder
// gets its page text wrong.
const std::string* checkedPage(benchmark::State& state) {
    const auto which = static_cast<Page>(state.range(0));
    static const auto agree = [] {
        std::array<bool, std::size(kPages)> each{};
        for (const Page p : kPages) {
            each[p] = allAgree(page(p));
        }
        return each;
    }();
    if (!agree[which]) {
        state.SkipWithError("a decoder gave another page text than the plain one");
        return nullptr;
    }
    return &page(which);
}

// Times one way of making the page text.
template <typename MakePageText>
void timePageText(benchmark::State& state, MakePageText makePageText) {
    const std::string* bytes = checkedPage(state);
    if (bytes == nullptr) {
        return;
    }
    for (auto _ : state) {
        std::u16string text = makePageText(*bytes);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes->size()));
}

// Decoding alone, without the stripping the others do as well.
void Icu(benchmark::State& state) {
    const std::string& bytes = page(static_cast<Page>(state.range(0)));
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-936-2000", &status);
    if (U_FAILURE(status)) {
        state.SkipWithError(u_errorName(status));
        return;
    }
    // ICU writes into a buffer made once; ours builds a new string on every call.
    std::vector<UChar> text(bytes.size() + 1);
    for (auto _ : state) {
        status = U_ZERO_ERROR;
        const int32_t length =
            ucnv_toUChars(converter, text.data(), static_cast<int32_t>(text.size()), bytes.data(),
                          static_cast<int32_t>(bytes.size()), &status);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(text.data());
    }
    ucnv_close(converter);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void pages(benchmark::internal::Benchmark* b) {
    b->ArgName("page");
    for (const Page p : kPages) {
        b->Arg(p);
    }
}

// page: 0 ASCII-only HTML, 1 typical result page, 2 dense Chinese, 3 UTF-8 page, 4 markup and
// Chinese in turn every few characters.
BENCHMARK(Icu)->Apply(pages);

// The page text as fetchPage makes it, on the kernel set the processor gets; the same on each
// kernel set, as a processor that offers no better runs it; and in two fast steps.
const bool kRegistered = [] {
    benchmark::RegisterBenchmark("DecodeStripped", [](benchmark::State& state) {
        timePageText(state,
                     [](const std::string& bytes) { return engine::decodeCp936Stripped(bytes); });
    })->Apply(pages);
    for (const engine::kernels::KernelSet* set : engine::kernels::supportedKernelSets()) {
        const std::string name = std::string("DecodeStripped") + set->name;
        benchmark::RegisterBenchmark(name.c_str(), [set](benchmark::State& state) {
            timePageText(state,
                         [set](const std::string& bytes) { return decodeStrippedOn(*set, bytes); });
        })->Apply(pages);
    }
    benchmark::RegisterBenchmark("DecodeThenStrip", [](benchmark::State& state) {
        timePageText(state, [](const std::string& bytes) { return bench::decodeThenStrip(bytes); });
    })->Apply(pages);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
