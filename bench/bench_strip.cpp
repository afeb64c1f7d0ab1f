// Blank stripping of decoded page text: each kernel set beside the plain stripBlanks.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/sample_pages.h"
#include "engine/engine.h"
#include "engine/text/page_text_kernels.h"

namespace {

constexpr std::size_t kPageSize = 256 * 1024;

const std::u16string& resultPage() {
    static const std::u16string text = engine::decodeCp936(bench::resultPage(kPageSize));
    return text;
}

const std::u16string& denseChinese() {
    static const std::u16string text = engine::decodeCp936(bench::denseChinesePage(kPageSize));
    return text;
}

// Every other character a blank: the worst case for a strip that moves characters.
const std::u16string& halfBlanks() {
    static const std::u16string text = [] {
        std::u16string t;
        for (std::size_t k = 0; t.size() < kPageSize; ++k) {
            t += u"a \rb\nc\td\uF8F5"[k % 9];
        }
        return t;
    }();
    return text;
}

template <typename Strip>
void strip(benchmark::State& state, const std::u16string& text, Strip stripInPlace) {
    std::u16string s;
    for (auto _ : state) {
        state.PauseTiming();
        s = text;  // stripping works in place: every round strips a fresh copy
        state.ResumeTiming();
        stripInPlace(s);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}

void registerTexts(const std::string& name, auto stripInPlace) {
    const std::pair<const char*, const std::u16string& (*)()> texts[] = {
        {"ResultPage", &resultPage}, {"DenseChinese", &denseChinese}, {"HalfBlanks", &halfBlanks}};
    for (const auto& [textName, text] : texts) {
        benchmark::RegisterBenchmark(
            (name + "/" + textName).c_str(),
            [text, stripInPlace](benchmark::State& state) { strip(state, text(), stripInPlace); });
    }
}

// The plain stripBlanks, then each kernel set's.
const bool kRegistered = [] {
    registerTexts("StripBlanks", [](std::u16string& s) { engine::stripBlanks(s); });
    for (const engine::kernels::KernelSet* set : engine::kernels::supportedKernelSets()) {
        registerTexts(std::string("Kernels") + set->name,
                      [set](std::u16string& s) { s.resize(set->strip(s.data(), s.size())); });
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
