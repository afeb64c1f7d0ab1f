// Start-up cost of site-presence beside a plain Qt Widgets window of the same size: both are
// started on one Xvfb, alternating, and measured from starting the process to the first paint
// of its window seen on the X server, and by peak resident memory (VmHWM) at that moment.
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
constexpr int kRepetitions = 20;
constexpr double kGoalRatio = 1.2;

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

// Filled by the benchmark, printed after the run.
std::optional<std::pair<Program, Program>> measured;

void BM_StartupToFirstPaint(benchmark::State& state) {
    try {
        Program real{"site-presence", SITE_PRESENCE_PROGRAM, backgroundPixels(), {}};
        Program plain{"plain window", PLAIN_WINDOW_PROGRAM, plainPixels(), {}};
        XvfbServer server;
        FirstPaintWatcher watcher(server.display());
        // One start each first, so both find the same warm file cache.
        plain.start(watcher);
        real.start(watcher);
        int round = 0;
        for (auto _ : state) {
            // Alternate who goes first, so neither always follows the other.
            Program* order[2] = {&plain, &real};
            if (round++ % 2)
                std::swap(order[0], order[1]);
            for (Program* program : order)
                program->samples.push_back(program->start(watcher));
            state.SetIterationTime(real.samples.back().millisecondsToFirstPaint / 1000.0);
        }
        const double realMs = median(column(real, &StartupSample::millisecondsToFirstPaint));
        const double plainMs = median(column(plain, &StartupSample::millisecondsToFirstPaint));
        const double realMiB = median(column(real, &StartupSample::peakResidentMiB));
        const double plainMiB = median(column(plain, &StartupSample::peakResidentMiB));
        state.counters["real_ms"] = realMs;
        state.counters["plain_ms"] = plainMs;
        state.counters["time_ratio"] = realMs / plainMs;
        state.counters["real_MiB"] = realMiB;
        state.counters["plain_MiB"] = plainMiB;
        state.counters["memory_ratio"] = realMiB / plainMiB;
        measured.emplace(std::move(real), std::move(plain));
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

void printRow(const char* what, const char* unit, const std::vector<double>& real,
              const std::vector<double>& plain) {
    const double ratio = median(real) / median(plain);
    std::printf("%-23s %-27s %-27s %5.2fx  %s\n", what, cell(real, unit).c_str(),
                cell(plain, unit).c_str(), ratio, ratio <= kGoalRatio ? "met" : "missed");
}

void printSummary(const Program& real, const Program& plain) {
    std::printf("\nStart-up, %zu alternating starts each: median (min-max); goal: ratio <= %.1fx\n",
                real.samples.size(), kGoalRatio);
    std::printf("%-23s %-27s %-27s %6s\n", "", real.name, plain.name, "ratio");
    printRow("time to first paint", "ms", column(real, &StartupSample::millisecondsToFirstPaint),
             column(plain, &StartupSample::millisecondsToFirstPaint));
    printRow("peak resident (VmHWM)", "MiB", column(real, &StartupSample::peakResidentMiB),
             column(plain, &StartupSample::peakResidentMiB));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (measured)
        printSummary(measured->first, measured->second);
    return 0;
}
