// Blank stripping of decoded page text.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/sample_pages.h"
#include "engine/engine.h"

namespace {

constexpr std::size_t kPageSize = 256 * 1024;

void strip(benchmark::State& state, const std::u16string& text) {
    std::u16string s;
    for (auto _ : state) {
        state.PauseTiming();
        s = text;  // strStrip works in place: every round strips a fresh copy
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine::strStrip(s).data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}

void ResultPage(benchmark::State& state) {
    static const std::u16string text = engine::decodeCp936(bench::resultPage(kPageSize));
    strip(state, text);
}

void DenseChinese(benchmark::State& state) {
    static const std::u16string text = engine::decodeCp936(bench::denseChinesePage(kPageSize));
    strip(state, text);
}

// Every other character a blank: the worst case for a strip that moves characters.
void HalfBlanks(benchmark::State& state) {
    static const std::u16string text = [] {
        std::u16string t;
        for (std::size_t k = 0; t.size() < kPageSize; ++k) {
            t += u"a \rb\nc\td\uF8F5"[k % 9];
        }
        return t;
    }();
    strip(state, text);
}

}  // namespace

BENCHMARK(ResultPage);
BENCHMARK(DenseChinese);
BENCHMARK(HalfBlanks);

BENCHMARK_MAIN();
