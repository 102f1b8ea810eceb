// bench_table: the one table of the project's figures, in markdown, from Google Benchmark's JSON
// output (--benchmark_out=FILE --benchmark_out_format=json), bench_probe's lines and the reference
// program's.
//
//   bench_table [--json FILE]... [--startup FILE] [--memory FILE] [--memory-offscreen FILE]
//               [--reference-startup FILE] [--reference-memory FILE] [--reference-frame FILE] [--web FILE]
//
// --startup and the --memory files name files of bench_probe lines (one per run): start-up is the
// median of their marker times, peak memory the median of their maximum resident sets; the
// --reference- ones are the same of bench_reference, whose --figures lines give its median frame.
// A figure measured beside another in the same run shows it in the reference column and its ratio to
// it, which is what a goal of the form "≤ 1.5× reference" is checked against. A benchmark that was
// repeated gives its median aggregate; one that was not, the median of its entries. A row whose
// figure is missing says so instead of failing, so one broken case does not hide the others.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Every --json file adds to this one list, so a benchmark present in two files has its entries
// pooled when Figure looks it up.
std::vector<json> entries;
// Non-empty lines as ReadLines returns them. A list stays empty when its flag is not given, and
// ProbeFigure then gives no figure, which the table prints as "not measured".
std::vector<std::string> probeStartup, probeMemory, probeMemoryOffscreen;
// The first two hold bench_probe lines. referenceFrame holds bench_reference's own --figures
// lines, which carry no exit= word, so ProbeFigure never drops one of them as failed.
std::vector<std::string> referenceStartup, referenceMemory, referenceFrame;
/// bench/web's figures of the browser version; null when not measured.
json web;

// Takes its list by value because it sorts it. An even count gives the mean of the middle two: {4,
// 1, 3, 2} sorts to 1, 2, 3, 4 and gives 2.5. The early return for an empty list also keeps n / 2
// - 1 from wrapping around.
std::optional<double> Median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// True when the key is the whole run name or ends where a '/' follows, so "BM_RunAllocations/8"
// matches "BM_RunAllocations/8/iterations:1" but not "BM_RunAllocations/80". A key without
// arguments matches every argument of that benchmark. A run name shorter than the key already
// fails the comparison, so the index after it stays in range.
bool SameBenchmark(const std::string& runName, const std::string& key) {
    return runName.compare(0, key.size(), key) == 0 && (runName.size() == key.size() || runName[key.size()] == '/');
}

// The factor from a Google Benchmark time_unit to seconds. Any other unit, "s" among them, counts
// as seconds already.
double UnitToSeconds(const std::string& unit) {
    if (unit == "ns") return 1e-9;
    if (unit == "us") return 1e-6;
    if (unit == "ms") return 1e-3;
    return 1;
}

/// The benchmark's figure: `field` is "real_time" (in seconds) or a counter's name. Empty when the
/// benchmark did not run or failed.
std::optional<double> Figure(const std::string& key, const std::string& field) {
    // Figures of single runs, used only when no median aggregate turns up.
    std::vector<double> values;
    std::optional<double> median;
    for (const json& entry : entries) {
        // Google Benchmark adds a suffix such as "_median" to an aggregate's name but not to its
        // run_name, so matching on run_name finds single runs and aggregates alike. The name is
        // the fallback for entries without a run_name.
        if (!SameBenchmark(entry.value("run_name", entry.value("name", "")), key)) continue;
        // One failed entry drops the whole figure, even when other repetitions have already been
        // collected.
        if (entry.value("error_occurred", false)) return std::nullopt;
        if (!entry.contains(field)) continue;
        double value = entry[field].get<double>();
        // time_unit applies to the times, not to the counters: 12.5 with "ms" becomes 0.0125,
        // while a counter is returned in whatever unit the benchmark gave it.
        if (field == "real_time") value *= UnitToSeconds(entry.value("time_unit", "ns"));
        if (entry.value("run_type", "") == "aggregate") {
            // The other aggregates (mean, stddev and so on) are passed over here, and must not
            // reach values, where they would be mixed with real runs.
            if (entry.value("aggregate_name", "") == "median") median = value;
        } else {
            values.push_back(value);
        }
    }
    return median ? median : Median(values);
}

/// Figure(numerator) ÷ Figure(denominator); empty when either is missing or the denominator is 0.
std::optional<double> Ratio(const std::string& numerator, const std::string& denominator, const std::string& field) {
    // Both sides are read from the same field, so their units cancel out.
    const std::optional<double> a = Figure(numerator, field), b = Figure(denominator, field);
    if (!a || !b || *b == 0) return std::nullopt;
    return *a / *b;
}

/// Median of one key=value field over the probe lines.
std::optional<double> ProbeFigure(const std::vector<std::string>& lines, const std::string& field) {
    // One value at most from each line, so each run weighs the same in the median.
    std::vector<double> values;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string word;
        // Judged for the whole line: bench_probe prints exit= last, after the fields, so a value
        // can be accepted only once all the words are read.
        bool failed = false;
        std::optional<double> value;
        while (words >> word) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos) continue;
            const std::string name = word.substr(0, eq);
            const double number = std::stod(word.substr(eq + 1));
            if (name == "exit" && number != 0) failed = true;
            // bench_probe writes marker_ms=-1.0 when the marker never appeared. Leaving negatives
            // out keeps such a run from pulling the median down. Zero is accepted.
            if (name == field && number >= 0) value = number;
        }
        // A run whose command exited with a non-zero code is left out, since its time and memory
        // are not those of a complete run.
        if (!failed && value) values.push_back(*value);
    }
    return Median(values);
}

std::string Format(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

/// Whole number with thousands separators: 45000 -> "45,000".
std::string Grouped(double value) {
    // Rounded first, so that the digits have no decimal point and can be counted from the right.
    const std::string digits = Format(std::round(value), 0);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is left. For "45000" that is at i =
        // 2, with 3 digits left. The check for '-' keeps -123 from becoming "-,123".
        if (i > 0 && digits[i - 1] != '-' && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

/// "median of 5 runs", "1 run".
std::string RunsText(const std::vector<std::string>& lines) {
    // With no lines this reads "median of 0 runs", beside a figure that is "not measured".
    return lines.size() == 1 ? std::string("1 run") : "median of " + std::to_string(lines.size()) + " runs";
}

// One line of the table. The rows in main are filled in by position, so the order of these fields
// matters, and a new field belongs at the end with a default. The fields with defaults may be left
// out of a row.
struct Row {
    std::string what;
    // In the unit that `show` and `meets` of the same row expect: seconds for the rows shown with
    // ns, us or ms, but milliseconds for the browser's times and megabytes for the memory rows.
    // Empty prints as "not measured".
    std::optional<double> figure;
    // Turns the figure into text, and is called only when there is one. It also shows the
    // reference unless showReference is set.
    std::function<std::string(double)> show;
    // Only printed. The verdict comes from `meets` and `maxRatio`, so a changed limit has to be
    // changed here as well.
    std::string goal;
    /// Whether the figure meets the goal; empty when there is no goal (or only a ratio).
    std::function<bool(double)> meets;
    /// What the figure is set against, measured in the same run, shown with `show`; empty when nothing.
    std::optional<double> reference = std::nullopt;
    /// What the reference is ("reference program", "level frame").
    std::string referenceName = {};
    /// The largest ratio to the reference the goal allows; 0 when the goal is on the figure alone.
    double maxRatio = 0;
    /// How the reference is shown, when not as the figure is (which may add its own details).
    std::function<std::string(double)> showReference = {};
};

// A file that cannot be opened gives no lines, which ends up as "not measured" in the rows that
// need it.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    // Arguments are taken in pairs, a flag and its file. --json adds to what was read before,
    // while any other flag given twice keeps only its last file.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], path = argv[i + 1];
        if (flag == "--json") {
            std::ifstream in(path);
            // The false turns exceptions off: text that does not parse gives a discarded value,
            // which is tested below.
            const json document = json::parse(in, nullptr, false);
            if (document.is_discarded() || !document.contains("benchmarks")) {
                std::fprintf(stderr, "bench_table: %s is not Google Benchmark JSON output\n", path.c_str());
                // A bad file is reported and skipped, so the other files still fill their rows.
                continue;
            }
            for (const json& entry : document["benchmarks"]) entries.push_back(entry);
        } else if (flag == "--startup") {
            probeStartup = ReadLines(path);
        } else if (flag == "--memory") {
            probeMemory = ReadLines(path);
        } else if (flag == "--memory-offscreen") {
            probeMemoryOffscreen = ReadLines(path);
        } else if (flag == "--reference-startup") {
            referenceStartup = ReadLines(path);
        } else if (flag == "--reference-memory") {
            referenceMemory = ReadLines(path);
        } else if (flag == "--reference-frame") {
            referenceFrame = ReadLines(path);
        } else if (flag == "--web") {
            std::ifstream in(path);
            web = json::parse(in, nullptr, false);
            if (web.is_discarded() || !web.is_object()) {
                std::fprintf(stderr, "bench_table: %s is not bench/web's output\n", path.c_str());
                // Back to null, the "not measured" state, so webFigure gives nothing for any key.
                web = nullptr;
            }
        } else {
            std::fprintf(stderr,
                         "usage: bench_table [--json FILE]... [--startup FILE] [--memory FILE] [--memory-offscreen FILE] "
                         "[--reference-startup FILE] [--reference-memory FILE] [--reference-frame FILE] [--web FILE]\n");
            return 2;
        }
    }

    // Takes seconds, as Figure returns them for real_time. Below 10 ns one decimal is kept:
    // 4.26e-9 gives "4.3 ns" and 12.6e-9 gives "13 ns".
    const auto ns = [](double s) { return Format(s * 1e9, s * 1e9 < 10 ? 1 : 0) + " ns"; };
    const auto us = [](double s) { return Format(s * 1e6, 1) + " µs"; };
    // Three decimals below one millisecond, so that short frames keep their detail: 0.0004 s gives
    // "0.400 ms" and 0.0123 s gives "12.3 ms".
    const auto ms = [](double s) { return Format(s * 1e3, s * 1e3 < 1 ? 3 : 1) + " ms"; };
    // Makes a test for a Row's `meets`. The limit itself passes, in keeping with the "≤" of the
    // goals, and it must be in the unit of the row's figure.
    const auto below = [](double limit) { return [limit](double value) { return value <= limit; }; };
    // Stays in milliseconds, unlike levelFrame, because it is only put into the text beside that
    // row's figure.
    const std::optional<double> offscreenP90 = Figure("BM_Level1FrameOffscreen1080x1920", "p90_ms");
    // In kilobytes; its row divides it by 1024.
    const std::optional<double> rss = ProbeFigure(probeMemory, "max_rss_kb");
    const std::optional<double> startup = ProbeFigure(probeStartup, "marker_ms");
    // Converts a unit and passes an empty value through, so a missing measurement stays missing
    // instead of becoming 0.
    const auto scaled = [](std::optional<double> value, double by) {
        return value ? std::optional<double>(*value * by) : std::nullopt;
    };
    const std::optional<double> rssOffscreen = scaled(ProbeFigure(probeMemoryOffscreen, "max_rss_kb"), 1.0 / 1024);
    // The same scale as rssOffscreen, since the two are divided by each other for the ratio.
    const std::optional<double> referenceRss = scaled(ProbeFigure(referenceMemory, "max_rss_kb"), 1.0 / 1024);
    const std::optional<double> referenceStart = scaled(ProbeFigure(referenceStartup, "marker_ms"), 1e-3);
    // bench_reference writes 0.000 when no frame came after its warm-up. ProbeFigure accepts that
    // 0, and the check for a reference above zero in the printing loop then leaves the ratio out.
    const std::optional<double> referenceFrameTime = scaled(ProbeFigure(referenceFrame, "median_frame_ms"), 1e-3);
    // Used twice: as the figure of the level frame's own row, and as the reference of the result
    // screen's and the shop's rows.
    const std::optional<double> levelFrame = Figure("BM_Level1FrameOffscreen1080x1920", "real_time");
    const std::optional<double> levelTriangles = Figure("BM_Level1FrameOffscreen1080x1920", "triangles");
    const std::optional<double> levelDraws = Figure("BM_Level1FrameOffscreen1080x1920", "draw_calls");
    // Shown as a detail of the allocation row, and not judged against its goal.
    const std::optional<double> botAllocations = Figure("BM_SteadyHeadlessFrameAllocations", "bot_allocations_per_frame");
    // The other runs alloc_bench counts: the figure is the worst of them, each named in the text.
    const std::vector<std::pair<std::string, std::string>> otherRuns = {
        {"BM_RunAllocations/8", "level 8"}, {"BM_RunAllocations/15", "level 15"},
        {"BM_RunAllocations/27", "level 27"}, {"BM_LostRunAllocations", "level 1 lost"}};
    // Stays empty when none of the runs was measured, so that the row says "not measured" and does
    // not pass with a 0.
    std::optional<double> worstOtherRun;
    std::string otherRunsText;
    for (const auto& [key, name] : otherRuns) {
        const std::optional<double> perFrame = Figure(key, "allocations_per_frame");
        // A run without a figure is missing from both the maximum and the text, so the text names
        // exactly the runs that were compared.
        if (!perFrame) continue;
        worstOtherRun = std::max(worstOtherRun.value_or(0), *perFrame);
        // Builds a list such as "level 8 0.00, level 15 0.25", for which the largest is 0.25.
        otherRunsText += (otherRunsText.empty() ? "" : ", ") + name + " " + Format(*perFrame, 2);
    }

    // Empty when there is no browser output, when the key is missing and when its value is not a
    // number, so that get<double> is reached only for numbers.
    const auto webFigure = [&](const char* key) {
        return web.is_object() && web.contains(key) && web[key].is_number() ? std::optional<double>(web[key].get<double>())
                                                                              : std::nullopt;
    };
    // Decimal megabytes, which fits the 8e6 bytes of the download goal. The memory rows divide
    // kilobytes by 1024 instead.
    const auto megabytes = [](double bytes) { return Format(bytes / 1e6, 2) + " MB"; };
    const std::optional<double> webRaw = webFigure("download_bytes");
    const std::optional<double> webP90 = webFigure("frame_p90_ms");
    const std::optional<double> webLoads = webFigure("loads");

    // "2.00× (20 µs against 10 µs)": a ×50 figure of `key` against its ×1 one.
    const auto RatioText = [](double ratio, const std::string& key, const std::string& field,
                              const std::function<std::string(double)>& show) {
        // `key` comes without its argument, as /1 and /50 are added here. `show` must take the
        // unit of `field`. If either figure is missing, the ratio stands without the brackets.
        const std::optional<double> one = Figure(key + "/1", field), fifty = Figure(key + "/50", field);
        return Format(ratio, 2) + "×" + (one && fifty ? " (" + show(*fifty) + " against " + show(*one) + ")" : "");
    };

    // The figures and the row texts are worked out here, while the `show` functions run later, in
    // the printing loop. Those that capture by reference use main's locals, which therefore have
    // to outlive the rows. An empty goal with an empty `meets` and no maxRatio makes a row for
    // information only.
    const std::vector<Row> rows = {
        {"engine dispatch of one `Update` hook, per component per frame (10,000 components; `FrameWithUpdateHooks`)",
         Figure("BM_FrameWithUpdateHooks", "per_component"), ns, "≤ 20 ns", below(20e-9)},
        {"instantiating a 500-object level template (`InstantiateTemplate`)", Figure("BM_InstantiateTemplate", "real_time"),
         [&](double s) {
             // per_object is taken as seconds, hence the factor 1e6 to microseconds.
             const std::optional<double> each = Figure("BM_InstantiateTemplate", "per_object");
             return us(s) + (each ? " (" + Format(*each * 1e6, 2) + " µs an object)" : "");
         },
         "", {}},
        {"building a 300-unit road of 4 segments and 60 elements (`TrackBuildRoad`)", Figure("BM_TrackBuildRoad", "real_time"),
         us, "", {}},
        {"one gate formula evaluated, expression text included (`FormulaEvaluateGateFormula`)",
         Figure("BM_FormulaEvaluateGateFormula", "real_time"), ns, "", {}},
        {"one character move + one physics step with contacts, 300 colliders (`PhysicsMoveAndStep`)",
         Figure("BM_PhysicsMoveAndStep", "real_time"), us, "", {}},
        {"a whole autoplayed level-1 run, headless, start-up included (`AutoplayedRunOfLevel1`)",
         Figure("BM_AutoplayedRunOfLevel1", "frames_per_second"), [](double v) { return Grouped(v) + " frames/s"; },
         "≥ 20,000 frames/s", [](double v) { return v >= 20000; }},
        {"a level-1 frame without rendering, `--headless` (`Level1FrameHeadless`, median frame)",
         Figure("BM_Level1FrameHeadless", "real_time"), ms, "≤ 1 ms", below(1e-3)},
        {"start-up to the first presented frame, `--offscreen` 1080×1920 (process start to its first frame's line, " +
             RunsText(probeStartup) + ")",
         scaled(startup, 1e-3), ms, "≤ 300 ms, ≤ 1.5× reference", below(0.3), referenceStart, "reference program", 1.5},
        {"a level-1 frame rendered offscreen at 1080×1920, llvmpipe on 2 threads (`Level1FrameOffscreen1080x1920`, median "
         "frame" +
             (levelTriangles && levelDraws
                  ? "; the 3D pass's " + Grouped(*levelTriangles) + " triangles in " + Grouped(*levelDraws) + " draws"
                  : std::string()) +
             ")",
         levelFrame, [&](double s) { return ms(s) + (offscreenP90 ? " (p90 " + Format(*offscreenP90, 1) + " ms)" : ""); },
         "≤ 16.7 ms", below(16.7e-3), referenceFrameTime, "reference program", 0, ms},
        {"the result screen over level 1, offscreen at 1080×1920 (`Level1ResultFrameOffscreen1080x1920`, median frame)",
         Figure("BM_Level1ResultFrameOffscreen1080x1920", "real_time"), ms, "≤ 1.2× level frame", {}, levelFrame,
         "level frame", 1.2},
        {"the shop over level 1, offscreen at 1080×1920 (`Level1ShopFrameOffscreen1080x1920`, median frame)",
         Figure("BM_Level1ShopFrameOffscreen1080x1920", "real_time"), ms, "≤ 1.2× level frame", {}, levelFrame,
         "level frame", 1.2},
        {"ten pickup bursts of 24 particles, simulated and meshed on the CPU in one frame "
         "(`ParticleTenBurstsSimulateAndBuild`)",
         Figure("BM_ParticleTenBurstsSimulateAndBuild", "real_time"), us, "≤ 100 µs", below(100e-6)},
        {"a frame of ten bursts on screen rendered offscreen at 1080×1920, llvmpipe on 2 threads "
         "(`ParticleTenBurstsFrameOffscreen1080x1920`, median frame)",
         [] {
             // This row takes the benchmark's own median_ms counter, not real_time. It is in
             // milliseconds and is divided by 1000 because ms and the limit both take seconds.
             const std::optional<double> median = Figure("BM_ParticleTenBurstsFrameOffscreen1080x1920", "median_ms");
             return median ? std::optional<double>(*median / 1000) : std::nullopt;
         }(),
         ms, "≤ 16.7 ms", below(16.7e-3)},
        {"peak memory of a headless autoplayed level-1 run (maximum resident set, " + RunsText(probeMemory) + ")",
         rss ? std::optional<double>(*rss / 1024) : std::nullopt, [](double mb) { return Format(mb, 1) + " MB"; },
         "≤ 100 MB", below(100)},
        {"peak memory of an offscreen autoplayed level-1 run at 1080×1920, the result screen included (maximum "
         "resident set, " +
             RunsText(probeMemoryOffscreen) + ")",
         rssOffscreen, [](double mb) { return Format(mb, 1) + " MB"; }, "≤ 1.25× reference", {}, referenceRss,
         "reference program", 1.25},
        {"heap allocations (malloc, operator new included) in the played frames of a headless level-1 run (from the "
         "one after the character first moves to the one that crosses the finish), the bot's own left out "
         "(`SteadyHeadlessFrameAllocations`)",
         Figure("BM_SteadyHeadlessFrameAllocations", "allocations_per_frame"),
         [&](double v) {
             // Each detail is added only when it was measured, for example "0.25 a frame (12
             // bytes), in 3 of 900 frames; the bot's own: 4.0 a frame".
             const std::optional<double> bytes = Figure("BM_SteadyHeadlessFrameAllocations", "bytes_per_frame");
             const std::optional<double> frames = Figure("BM_SteadyHeadlessFrameAllocations", "frames");
             const std::optional<double> with = Figure("BM_SteadyHeadlessFrameAllocations", "frames_with_allocations");
             return Format(v, 2) + " a frame" + (bytes ? " (" + Format(*bytes, 0) + " bytes)" : "") +
                    (frames && with ? ", in " + Format(*with, 0) + " of " + Format(*frames, 0) + " frames" : "") +
                    (botAllocations ? "; the bot's own: " + Format(*botAllocations, 1) + " a frame" : "");
         },
         "0", [](double v) { return v == 0; }},
        {"heap allocations in the played frames of the other runs counted, the bot's own left out: levels 8 (the rate "
         "prompt answered), 15 and 27 (barriers, bombs, cutters, kickers, a patrol) autoplayed, and a level-1 run lost "
         "on a red gate (`RunAllocations`, `LostRunAllocations`; the largest)",
         worstOtherRun, [&](double v) { return Format(v, 2) + " a frame (" + otherRunsText + ")"; }, "0",
         [](double v) { return v == 0; }},
        {"a headless frame of level 1 repeated 50 times along its road against a level-1 frame (`LongLevelFrameHeadless/50` "
         "÷ `/1`, median frames)",
         Ratio("BM_LongLevelFrameHeadless/50", "BM_LongLevelFrameHeadless/1", "real_time"),
         [&](double r) { return RatioText(r, "BM_LongLevelFrameHeadless", "real_time", us); },
         "≤ 1.5×", below(1.5)},
        {"a whole autoplayed run, headless, start-up included, per frame played: level 1 ×50 against level 1 "
         "(`LongLevelRun`)",
         Ratio("BM_LongLevelRun/50", "BM_LongLevelRun/1", "us_per_frame"),
         [&](double r) {
             // us_per_frame is in microseconds already, so it is only formatted; us would multiply
             // it by 1e6 again.
             return RatioText(r, "BM_LongLevelRun", "us_per_frame", [](double v) { return Format(v, 1) + " µs"; });
         },
         "≤ 1× (linear in the length)", below(1.0)},
        {"the autoplay bot's share of a headless frame, level 1 and level 1 ×50 (the bot's run against its recorded "
         "pointer replayed; `LongLevelBotShare`)",
         Figure("BM_LongLevelBotShare/1", "bot_share"),
         [&](double share) {
             // The share is a fraction, so 0.05 is shown as "5.0 %". The row's figure is the ×1
             // run, and the ×50 run is added in brackets.
             const std::optional<double> fifty = Figure("BM_LongLevelBotShare/50", "bot_share");
             return Format(share * 100, 1) + " %" + (fifty ? " (×50: " + Format(*fifty * 100, 1) + " %)" : "");
         },
         "≤ 10 %", [&](double share) { return share <= 0.1 && Figure("BM_LongLevelBotShare/50", "bot_share").value_or(0) <= 0.1; }},
        {"unloading the gameplay scene, per object: level 1 ×50 against level 1 (`LongLevelUnload`)",
         Ratio("BM_LongLevelUnload/50", "BM_LongLevelUnload/1", "us_per_object"),
         [&](double r) {
             // Written out instead of using RatioText, because the text also gives the number of
             // objects: "1.10× (0.55 µs an object of 45,000 against 0.50 µs)".
             const std::optional<double> one = Figure("BM_LongLevelUnload/1", "us_per_object");
             const std::optional<double> fifty = Figure("BM_LongLevelUnload/50", "us_per_object");
             const std::optional<double> objects = Figure("BM_LongLevelUnload/50", "objects");
             return Format(r, 2) + "×" +
                    (one && fifty ? " (" + Format(*fifty, 2) + " µs an object" +
                                        (objects ? " of " + Grouped(*objects) : std::string()) + " against " +
                                        Format(*one, 2) + " µs)"
                                  : "");
         },
         "≤ 1.2× (proportional to size)", below(1.2)},
        {"browser download: the game's .wasm + .js + .data, gzip-compressed (level 6) and raw", webFigure("download_gzip_bytes"),
         [&](double bytes) { return megabytes(bytes) + (webRaw ? " (raw " + megabytes(*webRaw) + ")" : ""); }, "≤ 8 MB gzip",
         below(8e6)},
        {"browser: page load to the first frame, headless Chromium over SwiftShader (" +
             std::string(webLoads && *webLoads == 1 ? "1 load" : "median of " + Format(webLoads.value_or(0), 0) + " loads") +
             ")",
         webFigure("first_frame_ms"), [](double v) { return Format(v, 0) + " ms"; }, "≤ 2 s", below(2000)},
        {"browser: a level-1 frame at 540×960 in headless Chromium, the frame function's time (autoplayed, median frame)",
         webFigure("frame_ms"), [&](double v) { return Format(v, 1) + " ms" + (webP90 ? " (p90 " + Format(*webP90, 1) + " ms)" : ""); },
         "≤ 16.7 ms", below(16.7)},
    };

    // Six columns, which the printf at the end of the loop has to match.
    std::printf("| what | figure | reference | ratio | goal | met |\n|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        const std::string figure = row.figure ? row.show(*row.figure) : "not measured";
        // Decided by the name and not by the value, so a row whose reference was not measured
        // still says so, where a row without any reference shows a dash.
        const bool compared = !row.referenceName.empty();
        // A reference of zero (a broken run) has no ratio to give.
        const std::optional<double> ratio = compared && row.figure && row.reference && *row.reference > 0
                                                ? std::optional<double>(*row.figure / *row.reference)
                                                : std::nullopt;
        // The level frame's row sets showReference to plain ms, because its `show` would put the
        // game's own p90 beside the reference program's time.
        const auto& showReference = row.showReference ? row.showReference : row.show;
        const std::string reference = !compared ? "—"
                                                : (row.reference ? showReference(*row.reference) : "not measured") + " (" +
                                                      row.referenceName + ")";
        // A dash means there is nothing to compare with; "?" means that one side of the comparison
        // is missing or the reference is zero.
        const std::string ratioText = !compared ? "—" : ratio ? Format(*ratio, 2) + "×" : "?";
        std::string met;
        // A row with neither test has no goal to judge, and its last column stays empty.
        if (row.meets || row.maxRatio > 0) {
            // A goal on the ratio also needs the ratio to be known. Without it the verdict is "?",
            // even if the figure alone would pass.
            const bool known = row.figure && (row.maxRatio == 0 || ratio);
            // Both conditions must hold where both are set. A start-up of 0.28 s is within 0.3 s;
            // against a reference of 0.20 s the ratio is 1.40 and the goal is met, against 0.18 s
            // it is 1.56 and it is not. `known` comes first because it guards the dereferences
            // after it.
            const bool meets = known && (!row.meets || row.meets(*row.figure)) && (row.maxRatio == 0 || *ratio <= row.maxRatio);
            met = !known ? "?" : meets ? "yes" : "**no**";
        }
        std::printf("| %s | %s | %s | %s | %s | %s |\n", row.what.c_str(), figure.c_str(), reference.c_str(),
                    ratioText.c_str(), row.goal.empty() ? "—" : row.goal.c_str(), met.c_str());
    }
    // Missed goals and missing figures show only in the table; the exit code is 0 all the same.
    return 0;
}
