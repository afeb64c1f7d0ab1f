// Code page 936 decoding: ours beside ICU's "windows-936-2000" on the same pages in one run, and
// the page text (decoding and blank stripping) in two steps beside the one-pass decoder.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <string>
#include <vector>

#include "bench/sample_pages.h"
#include "engine/engine.h"
#include "engine/page_text_kernels.h"

namespace {

constexpr std::size_t kPageSize = 256 * 1024;

enum Page { kAscii, kResult, kDenseChinese, kUtf8 };

const std::string& page(Page which) {
    static const std::string pages[] = {bench::asciiPage(kPageSize), bench::resultPage(kPageSize),
                                        bench::denseChinesePage(kPageSize),
                                        bench::utf8Page(kPageSize)};
    return pages[which];
}

void Ours(benchmark::State& state) {
    const std::string& bytes = page(static_cast<Page>(state.range(0)));
    for (auto _ : state) {
        std::u16string text = engine::decodeCp936(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Page text as getdata once made it: decodeCp936, then strStrip on the decoded text.
void DecodeThenStrip(benchmark::State& state) {
    const std::string& bytes = page(static_cast<Page>(state.range(0)));
    for (auto _ : state) {
        std::u16string text = engine::decodeCp936(bytes);
        benchmark::DoNotOptimize(engine::strStrip(text).data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The same page text in one pass, on the path the processor gets.
void DecodeStripped(benchmark::State& state) {
    const std::string& bytes = page(static_cast<Page>(state.range(0)));
    for (auto _ : state) {
        std::u16string text = engine::decodeCp936Stripped(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The one-pass decoder on one kernel set, as a processor that offers no better runs it.
void DecodeStrippedKernels(benchmark::State& state, const engine::kernels::KernelSet* set) {
    const std::string& bytes = page(static_cast<Page>(state.range(0)));
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (auto _ : state) {
        std::u16string text(bytes.size(), u'\0');
        text.resize(set->decodeStripped(in, bytes.size(), text.data()));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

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
    for (Page p : {kAscii, kResult, kDenseChinese, kUtf8}) {
        b->Arg(p);
    }
}

}  // namespace

// page: 0 ASCII-only HTML, 1 typical result page, 2 dense Chinese, 3 UTF-8 page.
BENCHMARK(Ours)->Apply(pages);
BENCHMARK(Icu)->Apply(pages);
BENCHMARK(DecodeThenStrip)->Apply(pages);
BENCHMARK(DecodeStripped)->Apply(pages);

int main(int argc, char** argv) {
    for (const engine::kernels::KernelSet* set : engine::kernels::supportedKernelSets()) {
        benchmark::RegisterBenchmark((std::string("DecodeStripped") + set->name).c_str(),
                                     DecodeStrippedKernels, set)
            ->Apply(pages);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
