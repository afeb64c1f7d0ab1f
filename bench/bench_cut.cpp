// The marker cut on a plain page and on pages built to defeat a naive search.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/sample_pages.h"
#include "engine/engine.h"
#include "engine/text/marker_cut.h"

namespace {

constexpr std::size_t kPageSize = 1024 * 1024;  // characters
constexpr std::size_t kMarkerSize = 4 * 1024;   // characters

void cut(benchmark::State& state, const std::u16string& content, const std::u16string& start,
         const std::u16string& end, const std::u16string& expected) {
    if (engine::cutBetweenMarkers(content, start, end).text != expected) {
        state.SkipWithError("the cut gave a wrong piece");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::cutBetweenMarkers(content, start, end).text);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * content.size() * sizeof(char16_t)));
}

// A stripped result page with the count markers near its end, so the whole page is searched.
void PlainPage(benchmark::State& state) {
    static const std::u16string content = [] {
        // Decoding and stripping shrink the page; start from more bytes and cut it to size.
        std::u16string text = engine::decodeCp936(bench::resultPage(2 * kPageSize));
        engine::stripBlanks(text);
        text.resize(kPageSize - 64);
        text += u"<p>\u76F8\u5173\u7F51\u9875123,456\u7BC7</p>";
        return text;
    }();
    cut(state, content, u"\u76F8\u5173\u7F51\u9875", u"\u7BC7", u"123,456");
}

const std::u16string& aaaB() {
    static const std::u16string marker = std::u16string(kMarkerSize - 1, u'a') + u"b";
    return marker;
}

// "aaaa..." searched for "aa...ab": a naive search compares the whole marker at every position.
// Run over several page lengths, so that the fitted complexity shows the cost is linear.
void AdversarialStart(benchmark::State& state) {
    const std::u16string content(static_cast<std::size_t>(state.range(0)), u'a');
    cut(state, content, aaaB(), u"b", u"");
    state.SetComplexityN(state.range(0));
}

// The same for the end marker, searched from right after a start marker at the front.
void AdversarialEnd(benchmark::State& state) {
    std::u16string content = u"<";
    content.append(static_cast<std::size_t>(state.range(0)), u'a');
    cut(state, content, u"<", aaaB(), u"");
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(PlainPage);
BENCHMARK(AdversarialStart)->RangeMultiplier(4)->Range(kPageSize / 16, kPageSize)->Complexity();
BENCHMARK(AdversarialEnd)->RangeMultiplier(4)->Range(kPageSize / 16, kPageSize)->Complexity();

BENCHMARK_MAIN();
