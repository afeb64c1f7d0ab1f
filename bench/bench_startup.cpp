// Start-up cost of site-presence beside a plain Qt Widgets window of the same size, and beside
// that window drawing one line of Song text: all three are started on one Xvfb, taking turns,
// and measured from starting the process to the first paint of its window seen on the X
// server, and by peak resident memory (VmHWM) at that moment. One goal holds against the plain
// window; the other against the text window, which pays what any drawn text costs.
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/first_paint_watcher.h"
#include "bench/plain_window_colour.h"
#include "bench/xvfb_server.h"

namespace {

constexpr int kWindowWidth = 499;
constexpr int kWindowHeight = 242;
// A multiple of three, so each program starts first, second and third equally often.
constexpr int kRepetitions = 21;
constexpr double kGoalRatio = 1.2;
constexpr double kTextGoalRatio = 1.1;

// Window points that only the painted background shows: the title strip left of the title and
// right of it below the pill, the grid's empty top-left header cell and its empty sixth column.
constexpr struct {
    int x;
    int y;
} kSamplePoints[] = {{5, 3}, {340, 28}, {40, 90}, {460, 150}};

// The colours site-presence paints there: those of its background picture.
std::vector<ExpectedPixel> backgroundPixels() {
    const QImage picture(QStringLiteral(SITE_PRESENCE_BACKGROUND_PICTURE));
    if (picture.isNull())
        throw std::runtime_error("cannot read the background picture");
    std::vector<ExpectedPixel> pixels;
    for (const auto& point : kSamplePoints)
        pixels.push_back({point.x, point.y,
                          static_cast<std::uint32_t>(picture.pixel(point.x, point.y) & 0xffffff)});
    return pixels;
}

std::vector<ExpectedPixel> plainPixels() {
    const std::uint32_t fill =
        (kPlainWindowRed << 16) | (kPlainWindowGreen << 8) | kPlainWindowBlue;
    std::vector<ExpectedPixel> pixels;
    for (const auto& point : kSamplePoints)
        pixels.push_back({point.x, point.y, fill});
    return pixels;
}

struct Program {
    const char* name;
    std::string path;
    std::vector<ExpectedPixel> pixels;
    std::vector<StartupSample> samples;

    StartupSample start(FirstPaintWatcher& watcher) const {
        return watcher.measure(path, kWindowWidth, kWindowHeight, pixels);
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename Field>
std::vector<double> column(const Program& program, Field field) {
    std::vector<double> values;
    for (const StartupSample& sample : program.samples)
        values.push_back(sample.*field);
    return values;
}

struct Measured {
    Program real;
    Program plain;
    Program plainText;
};

// Filled by the benchmark, printed after the run.
std::optional<Measured> measured;

double medianTime(const Program& program) {
    return median(column(program, &StartupSample::millisecondsToFirstPaint));
}

double medianMemory(const Program& program) {
    return median(column(program, &StartupSample::peakResidentMiB));
}

void BM_StartupToFirstPaint(benchmark::State& state) {
    try {
        Program real{"site-presence", SITE_PRESENCE_PROGRAM, backgroundPixels(), {}};
        Program plain{"plain window", PLAIN_WINDOW_PROGRAM, plainPixels(), {}};
        Program plainText{"plain window + text", PLAIN_TEXT_WINDOW_PROGRAM, plainPixels(), {}};
        XvfbServer server;
        FirstPaintWatcher watcher(server.display());
        Program* order[] = {&plain, &plainText, &real};
        // One start each first, so all find the same warm file cache.
        for (Program* program : order)
            program->start(watcher);
        for (auto _ : state) {
            for (Program* program : order)
                program->samples.push_back(program->start(watcher));
            // Take turns, so each starts first, second and third equally often.
            std::rotate(std::begin(order), std::begin(order) + 1, std::end(order));
            state.SetIterationTime(real.samples.back().millisecondsToFirstPaint / 1000.0);
        }
        state.counters["real_ms"] = medianTime(real);
        state.counters["plain_ms"] = medianTime(plain);
        state.counters["text_ms"] = medianTime(plainText);
        state.counters["time_ratio"] = medianTime(real) / medianTime(plain);
        state.counters["time_ratio_text"] = medianTime(real) / medianTime(plainText);
        state.counters["real_MiB"] = medianMemory(real);
        state.counters["plain_MiB"] = medianMemory(plain);
        state.counters["text_MiB"] = medianMemory(plainText);
        state.counters["memory_ratio"] = medianMemory(real) / medianMemory(plain);
        state.counters["memory_ratio_text"] = medianMemory(real) / medianMemory(plainText);
        measured.emplace(std::move(real), std::move(plain), std::move(plainText));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        for (auto _ : state) {
        }
    }
}
BENCHMARK(BM_StartupToFirstPaint)
    ->Iterations(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// "92.0 ms (71.3-121.0)": the median, then the least and the most.
std::string cell(const std::vector<double>& values, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %s (%.1f-%.1f)", median(values), unit,
                  *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    return text;
}

template <typename Field>
void printRow(const char* what, const char* unit, const Measured& programs, Field field) {
    const std::vector<double> real = column(programs.real, field);
    const std::vector<double> plain = column(programs.plain, field);
    const std::vector<double> plainText = column(programs.plainText, field);
    const double ratio = median(real) / median(plain);
    const double textRatio = median(real) / median(plainText);
    std::printf("%-22s %-24s %-24s %-24s %5.2fx %-6s %5.2fx %s\n", what, cell(real, unit).c_str(),
                cell(plain, unit).c_str(), cell(plainText, unit).c_str(), ratio,
                ratio <= kGoalRatio ? "met" : "missed", textRatio,
                textRatio <= kTextGoalRatio ? "met" : "missed");
}

void printSummary(const Measured& programs) {
    std::printf(
        "\nStart-up, %zu starts each, taking turns: median (min-max); goals: site-presence / "
        "plain window <= %.1fx, / text window <= %.1fx\n",
        programs.real.samples.size(), kGoalRatio, kTextGoalRatio);
    std::printf("%-22s %-24s %-24s %-24s %-13s %s\n", "", programs.real.name, programs.plain.name,
                programs.plainText.name, "/ plain", "/ text");
    printRow("time to first paint", "ms", programs, &StartupSample::millisecondsToFirstPaint);
    printRow("peak resident (VmHWM)", "MiB", programs, &StartupSample::peakResidentMiB);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (measured)
        printSummary(*measured);
    return 0;
}
