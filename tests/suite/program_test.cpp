// bench-suite as a program: the iteration count it derives from a kernel's result, the
// pinned counts, and the built program run on small inputs: its JSON, table, Markdown and
// PNG files against references computed here and against the outputs pinned for every
// system, its comparison with a saved result, and its refusal of bad input.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "json_reader.h"
#include "passes.h"
#include "pinned_outputs.h"
#include "reference_pictures.h"
#include "catalogue.h"
#include "comparison.h"
#include "machine.h"
#include "merge.h"
#include "options.h"
#include "picture.h"
#include "run_outputs.h"
#include "result_file.h"
#include "result_json.h"
#include "run.h"
#include "stats.h"
#include "system.h"
#include "saved_result_text.h"
#include "suite_run.h"
#include "surface.h"

namespace {

namespace fs = std::filesystem;
constexpr int32_t N = kMaxIterations;

// Copies of the portable x87 loops that count every pass they complete (each pass that
// forms a new z and counts the budget down), independently of the suite's formula.
int64_t g_counted_passes;

extern "C" int32_t CountedX87A(float x, float y, int32_t max_iter) {
    const double cx = x, cy = y;
    double zr = cx, zi = cy;
    uint32_t m_prev = kEscapeBits;
    int32_t budget = max_iter;
    for (;;) {
        const double zi2 = zi * zi;
        const double zr2 = zr * zr;
        const double zizr = zi * zr;
        if (m_prev > kEscapeBits) return budget;
        const float m = static_cast<float>(zr2 + zi2);
        zr = zr2 - (zi2 + cx);
        --budget;
        zi = (zizr + zizr) - cy;
        std::memcpy(&m_prev, &m, sizeof m_prev);
        ++g_counted_passes;
        if (budget == 0) return 0;
    }
}

extern "C" int32_t CountedX87B(float x, float y, int32_t max_iter) {
    const double cx = x, cy = y;
    double zr = cx, zi = cy;
    uint32_t m_prev = kEscapeBits;
    int32_t budget = max_iter;
    for (;;) {
        const double zr2 = zr * zr;
        const double zi2 = zi * zi;
        const double re = zr2 - cx;
        const double zizr = zi * zr;
        const double m = zr2 + zi2;
        const double new_zr = re - zi2;
        const double twice = zizr + zizr;
        if (m_prev > kEscapeBits) return budget;
        zi = twice - cy;
        const float m_single = static_cast<float>(m);
        std::memcpy(&m_prev, &m_single, sizeof m_prev);
        --budget;
        zr = new_zr;
        ++g_counted_passes;
        if (budget == 0) return 0;
    }
}

// The reference result's passes, by the suite's formula, summed over a picture.
int64_t g_formula_passes;
template <EscapeKernel Reference>
int32_t FormulaCounted(float x, float y, int32_t max_iter) {
    const int32_t r = Reference(x, y, max_iter);
    g_formula_passes += PassesFromResult(r, max_iter);
    return r;
}

TEST(SuitePasses, FormulaEqualsThePassesCountedInTheLoop) {
    struct Point {
        float x, y;
        int32_t max_iter;
    };
    std::vector<Point> points = {
        {0.0f, 0.0f, N},                          // never escapes: N passes
        {-0.9f, 1.2f, N},                         // m1 > 4: escapes after two passes
        {0.6f, 0.4f, N},                          // never escapes
        {2.0f, 0.0001f, N},                       // m0 rounds to 4.0: three passes
        {2.0f, 0.0f, N},                          // m stays 4.0
        {std::nextafter(2.0f, 3.0f), 0.0f, N},    // m0 > 4: one pass
        {3.0f, -1.0f, N},
        {5.0f, 5.0f, 1}, {0.0f, 0.0f, 1},         // budget 1: one pass, result 0
        {-0.9f, 1.2f, 2}, {-0.9f, 1.2f, 3},       // escape test on the last budget unit
        {2.0f, 0.0001f, 3}, {2.0f, 0.0001f, 4},
    };
    std::mt19937 rng(6);
    std::uniform_real_distribution<float> ux(-1.2f, 2.4f), uy(-1.5f, 1.5f);
    for (int i = 0; i < 400; ++i) points.push_back({ux(rng), uy(rng), N});
    int escaped = 0, stayed = 0;
    for (const Point& p : points) {
        for (EscapeKernelPtr counted : {CountedX87A, CountedX87B}) {
            g_counted_passes = 0;
            const int32_t r = counted(p.x, p.y, p.max_iter);
            const int32_t reference = counted == CountedX87A
                                          ? KernelX87APortable(p.x, p.y, p.max_iter)
                                          : KernelX87BPortable(p.x, p.y, p.max_iter);
            ASSERT_EQ(r, reference) << "the counting copy strays from the portable loop at "
                                    << p.x << ", " << p.y;
            EXPECT_EQ(PassesFromResult(r, p.max_iter), g_counted_passes)
                << "c = (" << p.x << ", " << p.y << "), max_iter " << p.max_iter << ", result " << r;
            (r == 0 ? stayed : escaped)++;
        }
    }
    EXPECT_GT(escaped, 100);
    EXPECT_GT(stayed, 100);
}

// The pinned counts of the 3DNow! programs are the passes of the kernels' models: where
// the processor has no 3DNow!, no run of the suite counts them. (The x87 programs' counts
// are compared with the suite's own on every run below.)
TEST(SuitePinned, ThreeDNowCountsAreThePassesOfTheModels) {
    const struct {
        const char* program;
        std::vector<unsigned char> (*draw)(const Region&);
        Region region;
    } cases[] = {
        {"bench-3dnow-scalar-detail", DrawPicture<FormulaCounted<Kernel3DNowScalarModel>>, kRegionDetail},
        {"bench-3dnow-scalar-whole", DrawPicture<FormulaCounted<Kernel3DNowScalarModel>>, kRegionWhole},
        {"bench-3dnow-packed-detail", DrawPicture<FormulaCounted<Kernel3DNowPackedModel>>, kRegionDetail},
        {"bench-3dnow-packed-whole", DrawPicture<FormulaCounted<Kernel3DNowPackedModel>>, kRegionWhole},
    };
    for (const auto& c : cases) {
        const PinnedIterations* pinned = nullptr;
        for (const PinnedIterations& p : kPinnedIterations) {
            if (std::strcmp(p.program, c.program) == 0) pinned = &p;
        }
        ASSERT_NE(pinned, nullptr) << c.program;
        g_formula_passes = 0;
        c.draw(c.region);
        EXPECT_EQ(g_formula_passes, pinned->iterations) << c.program;
    }
}

// ---- The program itself ----

// A PNG read back in the display's byte order (blue first), as 640 x 480 x 3 bytes.
bool DecodePng(const fs::path& path, Picture* picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGR;
    if (image.width != kScreenWidth || image.height != kScreenHeight) {
        png_image_free(&image);
        return false;
    }
    picture->assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, picture->data(), 0, nullptr) != 0;
}

Json ParseJsonFile(const fs::path& path) {
    bool ok = false;
    const Json json = JsonParse(ReadFile(path), &ok);
    EXPECT_TRUE(ok) << "not well-formed JSON: " << path;
    return json;
}

const Json* FindResult(const Json& results, const std::string& program) {
    for (const Json& r : results.items) {
        if (r["program"].text == program) return &r;
    }
    return nullptr;
}

// Every file a page links (each src= and href= value), percent-decoded as a browser reads
// a relative URL.
std::vector<std::string> LinkedFiles(const std::string& page) {
    std::vector<std::string> files;
    for (const std::string attribute : {" src=\"", " href=\""}) {
        for (size_t at = page.find(attribute); at != std::string::npos; at = page.find(attribute, at + 1)) {
            const size_t start = at + attribute.size();
            const std::string url = page.substr(start, page.find('"', start) - start);
            std::string file;
            for (size_t i = 0; i < url.size(); ++i) {
                if (url[i] == '%' && i + 2 < url.size()) {
                    file += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    file += url[i];
                }
            }
            files.push_back(file);
        }
    }
    return files;
}

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string Decimals(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

int64_t CountDifferences(const Picture& a, const Picture& b) {
    int64_t n = 0;
    for (size_t p = 0; p < a.size(); p += 3) n += std::memcmp(&a[p], &b[p], 3) != 0;
    return n;
}

// The x87 kernels on the whole region: every field of every output against the
// reference pictures and pass counts computed here.
TEST(SuiteRun, SmallRunWritesEveryOutput) {
    const fs::path folder = MakeTempFolder();
    const fs::path json = folder / "results.json", markdown = folder / "table.md",
                   images = folder / "pictures", html = folder / "report.html";
    // A longer file already in place must be replaced as a whole.
    std::ofstream(json) << std::string(100000, 'x');
    const RunResult run = RunSuite({"--kernels", "x87a,x87b", "--regions", "whole", "--runs", "3",
                                    "--warmup=0", "--json", json.string(), "--markdown",
                                    markdown.string(), "--images", images.string(), "--html",
                                    html.string()});
    ASSERT_EQ(run.status, 0) << run.err;

    // References: the counting copies draw the portable forms' pictures.
    g_counted_passes = 0;
    const Picture reference_a = DrawPicture<CountedX87A>(kRegionWhole);
    const int64_t passes_a = g_counted_passes;
    g_counted_passes = 0;
    const Picture reference_b = DrawPicture<CountedX87B>(kRegionWhole);
    const int64_t passes_b = g_counted_passes;
    ASSERT_EQ(PictureHash(reference_a), kHashX87AWhole);
    ASSERT_EQ(PictureHash(reference_b), kHashX87BWhole);

    const Json doc = ParseJsonFile(json);
    const Json& machine = doc["machine"];
    EXPECT_EQ(machine["processor"].type, Json::kString);
    EXPECT_FALSE(machine["processor"].text.empty());
    EXPECT_EQ(machine["has_3dnow"].type, Json::kBool);
    EXPECT_EQ(machine["emulated"].type, Json::kBool);
#if defined(BENCH_PORTABLE_KERNELS)
    EXPECT_EQ(machine["build"].text, "portable");
#else
    EXPECT_EQ(machine["build"].text, "assembly");
#endif
    EXPECT_FALSE(machine["os"].text.empty());
    EXPECT_FALSE(machine["compiler"].text.empty());
#if defined(__i386__) || defined(__x86_64__)
    // The counter's rate over the run: somewhere between a Pentium's and a current clock.
    EXPECT_GT(machine["tsc_hz"].number, 50e6);
    EXPECT_LT(machine["tsc_hz"].number, 10e9);
#else
    EXPECT_EQ(machine["tsc_hz"].type, Json::kNull);
#endif
    const double tsc_hz = machine["tsc_hz"].number;
    // The core clock from the chain of dependent adds, over the three rounds.
    const Json& clock = machine["core_clock"];
#if defined(__i386__) || defined(__x86_64__)
    ASSERT_EQ(clock.type, Json::kObject);
    EXPECT_GT(clock["hz"].number, 50e6);
    EXPECT_LT(clock["hz"].number, 10e9);
    EXPECT_EQ(clock["rounds"].number, 3);
    EXPECT_LE(clock["min_hz"].number, clock["hz"].number);
    EXPECT_GE(clock["max_hz"].number, clock["hz"].number);
    EXPECT_NEAR(clock["core_clock_to_counter"].number, clock["hz"].number / tsc_hz, 1e-6);
    EXPECT_NE(Unwrapped(run.out).find(Decimals("core clock %.1f MHz", clock["hz"].number / 1e6)), std::string::npos)
        << run.out;
#else
    EXPECT_EQ(clock.type, Json::kNull);
#endif
    const double core_hz = clock.type == Json::kObject ? clock["hz"].number : 0;
    EXPECT_EQ(doc["settings"]["runs"].number, 3);
    EXPECT_EQ(doc["settings"]["warmup"].number, 0);
    EXPECT_EQ(doc["settings"]["order"].text, "interleaved");
    EXPECT_EQ(doc["settings"]["processor_clock"].text, "CLOCK_THREAD_CPUTIME_ID");
    EXPECT_EQ(doc["settings"]["seed"].type, Json::kNumber);
    // Pinned to one processor, or the reason it could not be.
    EXPECT_EQ(doc["settings"]["affinity"].text.find("pinned to processor "), 0u)
        << doc["settings"]["affinity"].text;

    const Json& results = doc["results"];
    ASSERT_EQ(results.items.size(), 2u);
    double nothing_median = 0;
    ASSERT_EQ(doc["empty_kernel_sweep"].items.size(), 1u);
    nothing_median = doc["empty_kernel_sweep"].items[0]["seconds"]["median"].number;
    EXPECT_GT(nothing_median, 0);
    const struct {
        const char* program;
        const char* kernel;
        int64_t passes;
    } expected[] = {{"bench-x87a-whole", "KernelX87A", passes_a},
                    {"bench-x87b-whole", "KernelX87B", passes_b}};
    double best_speed = 0;
    for (const auto& e : expected) {
        const Json* r = FindResult(results, e.program);
        ASSERT_NE(r, nullptr) << e.program;
        EXPECT_EQ((*r)["kernel"].text, e.kernel);
        EXPECT_EQ((*r)["region"].text, "kRegionWhole");
        EXPECT_EQ((*r)["available"].type, Json::kBool);
        EXPECT_TRUE((*r)["available"].boolean);
        EXPECT_EQ((*r)["iterations"].number, static_cast<double>(e.passes)) << e.program;
        const Json& s = (*r)["seconds"];
        EXPECT_GT(s["min"].number, 0);
        EXPECT_LE(s["min"].number, s["median"].number);
        EXPECT_LE(s["median"].number, s["max"].number);
        // Every timed run, in run order: the median, minimum and maximum come from them.
        std::vector<double> samples;
        for (const Json& v : s["samples"].items) samples.push_back(v.number);
        ASSERT_EQ(samples.size(), 3u) << e.program;
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        // The summary has nine significant digits, the samples every one.
        EXPECT_NEAR(s["min"].number, sorted[0], 1e-8 * sorted[0]);
        EXPECT_NEAR(s["median"].number, sorted[1], 1e-8 * sorted[1]);
        EXPECT_NEAR(s["max"].number, sorted[2], 1e-8 * sorted[2]);
        // The robust spread: the median absolute deviation and its share of the median.
        const double mad = std::min(sorted[1] - sorted[0], sorted[2] - sorted[1]);
        EXPECT_NEAR(s["mad"].number, mad, 1e-8 * sorted[1]);
        EXPECT_NEAR(s["relative_mad"].number, mad / sorted[1], 1e-8);
        EXPECT_EQ(s["outliers"].type, Json::kNumber);
        // The thread's processor time of the same runs: never more than the wall time,
        // give or take the two clocks' reading order.
        const Json& p = (*r)["processor_seconds"];
        ASSERT_EQ(p["samples"].items.size(), 3u) << e.program;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_GT(p["samples"].items[i].number, 0);
            EXPECT_LE(p["samples"].items[i].number, s["samples"].items[i].number + 1e-3);
        }
        EXPECT_EQ((*r)["unstable"].type,
                  mad / sorted[1] > kUnstableRelativeMad ? Json::kString : Json::kNull);
        EXPECT_NE(run.out.find(Decimals("%.1f%%", 100 * mad / sorted[1])), std::string::npos)
            << run.out;
        // Ticks and nanoseconds per iteration measure the same renders at the counter's rate.
        const Json& ticks = (*r)["tsc_ticks_per_iteration"];
        if (tsc_hz > 0) {
            ASSERT_EQ(ticks.type, Json::kNumber) << e.program;
            EXPECT_NEAR(ticks.number, (*r)["ns_per_iteration"].number * tsc_hz / 1e9,
                        0.03 * ticks.number)
                << e.program;
            EXPECT_NE(ReadFile(markdown).find(Decimals("%.3f", ticks.number)), std::string::npos);
        } else {
            EXPECT_EQ(ticks.type, Json::kNull) << e.program;
        }
        EXPECT_NEAR((*r)["ns_per_iteration"].number, 1e9 * s["median"].number / e.passes,
                    1e-6 * (*r)["ns_per_iteration"].number);
        // Core cycles: every run's processor time at the core clock read around it, so
        // each run's cycles over its processor seconds lie within the clock's readings;
        // per iteration, their median over the passes.
        const Json& cycles = (*r)["cycles"];
        if (core_hz > 0) {
            ASSERT_EQ(cycles["samples"].items.size(), 3u) << e.program;
            for (size_t i = 0; i < 3; ++i) {
                const double hz = cycles["samples"].items[i].number / p["samples"].items[i].number;
                EXPECT_GT(hz, 0.8 * clock["min_hz"].number) << e.program << " run " << i;
                EXPECT_LT(hz, 1.25 * clock["max_hz"].number) << e.program << " run " << i;
            }
            EXPECT_NEAR((*r)["cycles_per_iteration"].number, cycles["median"].number / e.passes,
                        1e-6 * (*r)["cycles_per_iteration"].number);
            EXPECT_NE(run.out.find(Decimals("%.3f", (*r)["cycles_per_iteration"].number)), std::string::npos)
                << run.out;
        } else {
            EXPECT_EQ(cycles.type, Json::kNull) << e.program;
            EXPECT_EQ((*r)["cycles_per_iteration"].type, Json::kNull) << e.program;
        }
        EXPECT_NEAR((*r)["outside_kernel_share"].number, nothing_median / s["median"].number,
                    1e-6);
        EXPECT_GT((*r)["outside_kernel_share"].number, 0);
        EXPECT_LT((*r)["outside_kernel_share"].number, 1);
        EXPECT_GT((*r)["relative_speed"].number, 0);
        EXPECT_LE((*r)["relative_speed"].number, 1);
        best_speed = std::max(best_speed, (*r)["relative_speed"].number);
        EXPECT_EQ((*r)["picture_matches_reference"].type, Json::kBool);
        EXPECT_TRUE((*r)["picture_matches_reference"].boolean);
    }
    EXPECT_EQ(best_speed, 1.0);

    const int64_t differing = CountDifferences(reference_a, reference_b);
    ASSERT_EQ(doc["pixel_differences"].items.size(), 1u);
    const Json& d = doc["pixel_differences"].items[0];
    EXPECT_EQ(d["region"].text, "kRegionWhole");
    EXPECT_EQ(d["pixels"].number, static_cast<double>(differing));
    EXPECT_EQ(d["drawn_by"].text, "kernels");
    EXPECT_GT(differing, 0);

    // x87b against x87a: three runs each are too few for a test at 1 %.
    ASSERT_EQ(doc["kernel_comparisons"].items.size(), 1u);
    const Json& k = doc["kernel_comparisons"].items[0];
    EXPECT_EQ(k["kernel"].text, "KernelX87B");
    EXPECT_EQ(k["against"].text, "KernelX87A");
    EXPECT_EQ(k["region"].text, "kRegionWhole");
    EXPECT_EQ(k["verdict"].text, "within noise");
    // On core cycles where the chain measured them, else on processor time.
    const char* measured = core_hz > 0 ? "cycles" : "processor_seconds";
    EXPECT_EQ(k["measure"].text, core_hz > 0 ? "core cycles" : "processor time");
    EXPECT_EQ(k["ratio_interval"].type, Json::kNull);
    EXPECT_EQ(k["runs"].number, 3);
    EXPECT_NEAR(k["ratio_of_medians"].number,
                (*FindResult(results, "bench-x87b-whole"))[measured]["median"].number /
                    (*FindResult(results, "bench-x87a-whole"))[measured]["median"].number,
                1e-6);
    EXPECT_NE(Unwrapped(run.out).find("x87b vs x87a, whole view: within noise, too few runs"), std::string::npos)
        << run.out;

    // The pictures as a 32-bit display shows them, and the marked differences.
    EXPECT_EQ(FolderEntries(images),
              (std::vector<std::string>{"x87-diff-whole.png", "x87a-whole.png", "x87b-whole.png"}));
    Picture picture;
    ASSERT_TRUE(DecodePng(images / "x87a-whole.png", &picture));
    EXPECT_EQ(PictureHash(picture), kHashX87AWhole);
    ASSERT_TRUE(DecodePng(images / "x87b-whole.png", &picture));
    EXPECT_EQ(PictureHash(picture), kHashX87BWhole);
    ASSERT_TRUE(DecodePng(images / "x87-diff-whole.png", &picture));
    int64_t marked = 0, wrong = 0;
    for (size_t p = 0; p < picture.size(); p += 3) {
        const bool differs = std::memcmp(&reference_a[p], &reference_b[p], 3) != 0;
        const bool red = picture[p] == 0 && picture[p + 1] == 0 && picture[p + 2] == 255;
        marked += red;
        const bool dimmed = picture[p] == reference_a[p] / 4 &&
                            picture[p + 1] == reference_a[p + 1] / 4 &&
                            picture[p + 2] == reference_a[p + 2] / 4;
        wrong += differs ? !red : !dimmed;
    }
    EXPECT_EQ(marked, differing);
    EXPECT_EQ(wrong, 0);

    // The table on standard output and in Markdown, progress on standard error.
    EXPECT_NE(run.out.find("bench-x87a-whole"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("matches"), std::string::npos) << run.out;
    const std::string md = ReadFile(markdown);
    EXPECT_NE(md.find(std::to_string(passes_b)), std::string::npos) << md;
    EXPECT_NE(md.find("| bench-x87a-whole | "), std::string::npos) << md;
    EXPECT_NE(md.find("| bench-x87b-whole | "), std::string::npos) << md;
    // The console at 80 columns shows the figures people compare; the files hold every one.
    EXPECT_EQ(run.out.find("ticks/iter"), std::string::npos) << run.out;
    EXPECT_NE(md.find("| ticks/iter |"), std::string::npos) << md;
    EXPECT_EQ(LinesWiderThan79(run.out), std::vector<std::string>()) << run.out;
    EXPECT_EQ(LinesWiderThan79(run.err), std::vector<std::string>()) << run.err;
    EXPECT_NE(run.err.find("[round 3/3] bench-x87b-whole: run 3/3"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("warm-up"), std::string::npos) << run.err;

    // The HTML report links the PNG files written beside it, the same as --images writes.
    const std::string page = ReadFile(html);
    const fs::path pictures = folder / "report-files";
    EXPECT_EQ(LinkedFiles(page),
              (std::vector<std::string>{"report-files/x87a-whole.png", "report-files/x87b-whole.png",
                                        "report-files/x87-diff-whole.png"}));
    for (const char* name : {"x87a-whole.png", "x87b-whole.png", "x87-diff-whole.png"})
        EXPECT_TRUE(ReadFile(pictures / name) == ReadFile(images / name)) << name;
    for (const char* outside : {"http:", "https:", "src=\"//", "href=", "<script", "<link", "url(", "<svg", "data:"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    // A chart of ns per iteration, and of core cycles and of ticks where there are any; in
    // each, one row per program with its median (an upright bar 3 pixels wide), the range
    // of its runs and each of its 3 runs as a dot, after the key's sample of 4 dots.
    const int charts = 1 + (core_hz > 0 ? 1 : 0) + (tsc_hz > 0 ? 1 : 0), rows = 2 * charts;
    EXPECT_EQ(CountOf(page, "<div class=\"chart\""), charts);
    EXPECT_EQ(CountOf(page, "width:3px;height:16px"), rows + charts);
    EXPECT_EQ(CountOf(page, "<div class=\"median\""), rows + charts);
    EXPECT_EQ(CountOf(page, "<div class=\"range\""), rows + charts);
    EXPECT_EQ(CountOf(page, "<div class=\"run\""), 3 * rows + 4 * charts);
    EXPECT_NE(page.find("<li>x87b against x87a on the whole view: within noise, too few runs"),
              std::string::npos);
    EXPECT_NE(page.find("<td>bench-x87b-whole</td>"), std::string::npos);

    // Nothing else is left in the folder: no temporary files.
    EXPECT_EQ(FolderEntries(folder),
              (std::vector<std::string>{"pictures", "report-files", "report.html", "results.json", "table.md"}));
    EXPECT_EQ(FolderEntries(pictures),
              (std::vector<std::string>{"x87-diff-whole.png", "x87a-whole.png", "x87b-whole.png"}));
    fs::remove_all(folder);
}

// The run's page and merge's page hold no SVG and no data URI, which Internet Explorer 5
// cannot show, and link only files that lie beside them: a page whose name needs
// percent-encoding in a URL too.
TEST(SuiteRun, PagesLinkOnlyFilesBesideThem) {
    const fs::path folder = MakeTempFolder();
    const fs::path json = folder / "r.json", page = folder / "my report #1.html";
    const RunResult run = RunSuite({"--kernels", "x87a,x87b", "--regions", "whole", "--runs", "1", "--warmup=0",
                                    "--json", json.string(), "--html", page.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<fs::path> pages = {page};
#if !defined(BENCH_PORTABLE_KERNELS)
    // Merge refuses a portable build's results (not the assembly kernels).
    CopyAsAnotherMachine(json, folder / "r2.json");
    const fs::path merged = folder / "merged.html";
    const RunResult merge =
        RunSuite({"merge", json.string(), (folder / "r2.json").string(), "--html", merged.string()});
    ASSERT_EQ(merge.status, 0) << merge.err;
    pages.push_back(merged);
#endif
    for (const fs::path& p : pages) {
        SCOPED_TRACE(p.filename().string());
        const std::string text = ReadFile(p);
        EXPECT_EQ(text.find("<svg"), std::string::npos);
        EXPECT_EQ(text.find("data:"), std::string::npos);
        EXPECT_EQ(text.find("<canvas"), std::string::npos);
        EXPECT_NE(text.find("<div class=\"chart\""), std::string::npos);
        for (const std::string& file : LinkedFiles(text)) {
            EXPECT_EQ(file.find(".."), std::string::npos) << file;
            EXPECT_EQ(ReadFile(p.parent_path() / file).compare(0, 8, "\x89PNG\r\n\x1a\n", 8), 0) << file;
        }
    }
    EXPECT_EQ(LinkedFiles(ReadFile(page)),
              (std::vector<std::string>{"my report #1-files/x87a-whole.png", "my report #1-files/x87b-whole.png",
                                        "my report #1-files/x87-diff-whole.png"}));
    EXPECT_NE(ReadFile(page).find("src=\"my%20report%20%231-files/x87a-whole.png\""), std::string::npos);
    fs::remove_all(folder);
}

// What the progress lines of the timed runs name, in their order, and the round of each.
std::vector<std::string> TimedInOrder(const std::string& progress, std::vector<int>* round_of) {
    std::vector<std::string> items;
    std::istringstream in(progress);
    std::string line;
    while (std::getline(in, line)) {
        int round = 0, count = 0;
        if (std::sscanf(line.c_str(), "[round %d/%d]", &round, &count) != 2) continue;
        const size_t start = line.find("] ") + 2;
        items.push_back(line.substr(start, line.find(':', start) - start));
        if (round_of) round_of->push_back(round);
    }
    return items;
}

// The same, grouped by round.
std::vector<std::vector<std::string>> RoundsOf(const std::string& progress) {
    std::vector<int> round_of;
    const std::vector<std::string> items = TimedInOrder(progress, &round_of);
    std::vector<std::vector<std::string>> rounds;
    for (size_t i = 0; i < items.size(); ++i) {
        if (round_of[i] > static_cast<int>(rounds.size())) rounds.resize(round_of[i]);
        rounds[round_of[i] - 1].push_back(items[i]);
    }
    return rounds;
}

// The same seed gives the same order; each round times every program and the empty-kernel
// sweep once; the sequential order keeps each program's runs together.
TEST(SuiteRun, RoundsFollowTheSeed) {
    const fs::path folder = MakeTempFolder();
    const std::vector<std::string> options = {"--kernels", "x87a,x87b", "--regions", "whole",
                                              "--runs", "4", "--warmup", "0", "--seed", "4242"};
    const RunResult first = RunSuite(options);
    const RunResult second = RunSuite(options);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    const auto rounds = RoundsOf(first.err);
    ASSERT_EQ(rounds.size(), 4u) << first.err;
    const std::vector<std::string> items = {"bench-x87a-whole", "bench-x87b-whole",
                                            "empty-kernel sweep, whole"};
    for (const auto& round : rounds) {
        std::vector<std::string> sorted = round;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, items);
    }
    EXPECT_EQ(RoundsOf(second.err), rounds);
    // The order is the schedule of this seed.
    const std::vector<int> schedule = RunSchedule(3, 4, 4242, true);
    for (size_t i = 0; i < schedule.size(); ++i)
        EXPECT_EQ(rounds[i / 3][i % 3], items[schedule[i]]) << i;
    // The seed to repeat the order with: in the log as the rounds begin.
    EXPECT_NE(Unwrapped(first.err).find("shuffled with seed 4242"), std::string::npos) << first.err;

    std::vector<std::string> sequential = options;
    sequential.insert(sequential.end(), {"--order", "sequential"});
    const RunResult in_order = RunSuite(sequential);
    ASSERT_EQ(in_order.status, 0) << in_order.err;
    std::vector<std::string> expected;
    for (const auto& item : items) expected.insert(expected.end(), 4, item);
    EXPECT_EQ(TimedInOrder(in_order.err, nullptr), expected);
    fs::remove_all(folder);
}

int64_t PinnedCount(const std::string& program) {
    for (const PinnedIterations& p : kPinnedIterations) {
        if (program == p.program) return p.iterations;
    }
    ADD_FAILURE() << "no pinned count for " << program;
    return -1;
}

uint64_t PinnedPngHash(const std::string& file) {
    for (const PinnedPng& p : kPinnedPngs) {
        if (file == p.file) return p.fnv1a;
    }
    ADD_FAILURE() << "no pinned hash for " << file;
    return 0;
}

uint64_t FileHash(const fs::path& path) {
    const std::string bytes = ReadFile(path);
    return PictureHash(std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

// Every program on both regions: the counts and the PNG files' bytes are those pinned for
// every system (bench-suite.exe is checked against the same table), and the pictures in
// the files are the reference pictures.
TEST(SuiteRun, FullRunWritesThePinnedCountsAndPngBytes) {
    const fs::path folder = MakeTempFolder();
    const fs::path json = folder / "r.json", images = folder / "img";
    const RunResult run = RunSuite({"--runs", "1", "--warmup", "0", "--json", json.string(),
                                    "--images", images.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = ParseJsonFile(json);
    ASSERT_EQ(doc["results"].items.size(), std::size(kPinnedIterations));
    std::vector<std::string> expected = {"3dnow-diff-detail.png", "3dnow-diff-whole.png",
                                         "x87-diff-detail.png", "x87-diff-whole.png"};
    int available = 0;
    for (const Json& r : doc["results"].items) {
        const std::string program = r["program"].text;
        const int64_t pinned = PinnedCount(program);
        if (!r["available"].boolean) continue;
        ++available;
        EXPECT_EQ(r["iterations"].number, static_cast<double>(pinned)) << program;
        expected.push_back(program.substr(std::strlen("bench-")) + ".png");
    }
    EXPECT_GE(available, 4) << "the x87 programs run everywhere";
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(FolderEntries(images), expected);
    for (const std::string& file : expected)
        EXPECT_EQ(FileHash(images / file), PinnedPngHash(file)) << std::hex << file;

    const struct {
        const char* file;
        uint64_t picture;
    } pictures[] = {
        {"x87a-detail.png", kHashX87ADetail}, {"x87a-whole.png", kHashX87AWhole},
        {"x87b-detail.png", kHashX87BDetail}, {"x87b-whole.png", kHashX87BWhole},
        {"3dnow-scalar-detail.png", kHash3DNowScalarDetail},
        {"3dnow-scalar-whole.png", kHash3DNowScalarWhole},
        {"3dnow-packed-detail.png", kHash3DNowPackedDetail},
        {"3dnow-packed-whole.png", kHash3DNowPackedWhole},
    };
    for (const auto& p : pictures) {
        if (!fs::exists(images / p.file)) continue;
        Picture picture;
        ASSERT_TRUE(DecodePng(images / p.file, &picture)) << p.file;
        EXPECT_EQ(PictureHash(picture), p.picture) << p.file;
    }

    // The report of every program fits one screen of 80 x 25 (24 lines and the prompt), at
    // most 79 columns a line: a single run is never unstable, so nothing adds to it.
    EXPECT_LE(std::count(run.out.begin(), run.out.end(), '\n'), 24) << run.out;
    EXPECT_EQ(LinesWiderThan79(run.out), std::vector<std::string>()) << run.out;
    EXPECT_EQ(LinesWiderThan79(run.err), std::vector<std::string>()) << run.err;
    fs::remove_all(folder);
}

// Kernels this processor cannot execute are listed with their reason, without failing,
// and their pair is still compared through the models. A selection of which nothing can
// run here is refused before any work, with each program's reason.
TEST(SuiteRun, UnavailableKernelsAreListedWithTheirReason) {
    const fs::path folder = MakeTempFolder();
    const fs::path json = folder / "r.json", images = folder / "img";
    const RunResult run =
        RunSuite({"--kernels", "x87a,3dnow-scalar,3dnow-packed", "--regions", "whole", "--runs", "1",
                  "--warmup", "0", "--json", json.string(), "--images", images.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = ParseJsonFile(json);
    if (doc["machine"]["has_3dnow"].boolean) {
        fs::remove_all(folder);
        GTEST_SKIP() << "this processor has 3DNow!; the emulated run covers it";
    }
    for (const char* program : {"bench-3dnow-scalar-whole", "bench-3dnow-packed-whole"}) {
        const Json* r = FindResult(doc["results"], program);
        ASSERT_NE(r, nullptr) << program;
        EXPECT_FALSE((*r)["available"].boolean);
        EXPECT_EQ((*r)["available"].type, Json::kBool);
        EXPECT_FALSE((*r)["reason"].text.empty());
        EXPECT_EQ((*r)["seconds"].type, Json::kNull);
        EXPECT_NE(run.out.find(std::string(program) + "  unavailable"), std::string::npos) << run.out;
    }
    // The reason is given once, for both programs it concerns, on the console and in the log.
    const std::string reason = (*FindResult(doc["results"], "bench-3dnow-scalar-whole"))["reason"].text;
    for (const std::string& text : {Unwrapped(run.out), Unwrapped(run.err)}) {
        size_t count = 0;
        for (size_t at = text.find(reason); at != std::string::npos; at = text.find(reason, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << text;
    }
    EXPECT_NE(Unwrapped(run.out).find("3dnow-scalar and 3dnow-packed: unavailable: " + reason), std::string::npos)
        << run.out;
    const int64_t differing = CountDifferences(DrawPicture<Kernel3DNowScalarModel>(kRegionWhole),
                                               DrawPicture<Kernel3DNowPackedModel>(kRegionWhole));
    ASSERT_EQ(doc["pixel_differences"].items.size(), 1u);
    const Json& d = doc["pixel_differences"].items[0];
    EXPECT_EQ(d["drawn_by"].text, "models");
    EXPECT_EQ(d["pixels"].number, static_cast<double>(differing));
    EXPECT_GT(differing, 0);
    // No picture for a program that did not draw; the models' differences only.
    EXPECT_EQ(FolderEntries(images), (std::vector<std::string>{"3dnow-diff-whole.png", "x87a-whole.png"}));

    // The 3DNow! kernels alone: nothing to run, refused with the reasons, nothing written.
    const fs::path other = folder / "other.json";
    const RunResult none = RunSuite({"--kernels", "3dnow-scalar,3dnow-packed", "--regions", "whole",
                                     "--json", other.string()});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("bench-suite: nothing selected can run here:\n"
                            "  bench-3dnow-scalar-whole: "),
              std::string::npos)
        << none.err;
    EXPECT_NE(none.err.find("  bench-3dnow-packed-whole: "), std::string::npos) << none.err;
    EXPECT_EQ(none.out, "");
    EXPECT_FALSE(fs::exists(other));
    fs::remove_all(folder);
}

// Without references the kernels' own runs give the iteration counts (the pinned ones);
// the pictures are written (the pinned bytes) but not compared, and the run says so.
TEST(SuiteRun, NoReferenceCountsOnTheKernelsOwnRuns) {
    const fs::path folder = MakeTempFolder();
    const fs::path json = folder / "r.json", images = folder / "img";
    const RunResult run =
        RunSuite({"--kernels", "x87a,x87b", "--regions", "whole", "--runs", "2", "--warmup", "1",
                  "--no-reference", "--json", json.string(), "--images", images.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find(": reference: "), std::string::npos) << run.err;
    const Json doc = ParseJsonFile(json);
    for (const char* program : {"bench-x87a-whole", "bench-x87b-whole"}) {
        const Json* r = FindResult(doc["results"], program);
        ASSERT_NE(r, nullptr) << program;
        EXPECT_TRUE((*r)["available"].boolean);
        EXPECT_EQ((*r)["iterations"].number, static_cast<double>(PinnedCount(program))) << program;
        EXPECT_EQ((*r)["picture_matches_reference"].type, Json::kNull) << program;
        EXPECT_EQ((*r)["seconds"]["samples"].items.size(), 2u) << program;
        EXPECT_NE(run.out.find(std::string(program)), std::string::npos);
    }
    EXPECT_NE(run.out.find("not compared"), std::string::npos) << run.out;
    EXPECT_EQ(FileHash(images / "x87a-whole.png"), PinnedPngHash("x87a-whole.png"));
    EXPECT_EQ(FileHash(images / "x87b-whole.png"), PinnedPngHash("x87b-whole.png"));
    EXPECT_EQ(FileHash(images / "x87-diff-whole.png"), PinnedPngHash("x87-diff-whole.png"));
    fs::remove_all(folder);
}

// A picture that differs from its reference, from a build of the suite whose x87b kernel
// is one pass off at one pixel (wrong_kernel.cpp): exit code 1, the message, the progress
// line, and false in the JSON for that program alone; its PNG is the right one but for
// that pixel.
TEST(SuiteRun, PictureThatDiffersFromItsReferenceIsReported) {
    const fs::path folder = MakeTempFolder();
    const fs::path wrong = folder / "wrong", right = folder / "right";
    const RunResult run = RunSuite(
        {"--kernels", "x87a,x87b", "--regions", "whole", "--runs", "1", "--warmup", "0",
         "--json", (folder / "r.json").string(), "--images", wrong.string()},
        nullptr, BENCH_WRONG_SUITE_PATH);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("\nbench-suite: a picture differs from its reference\n"),
              std::string::npos) << run.err;
    EXPECT_NE(Unwrapped(run.err).find("s, picture differs from the reference"), std::string::npos) << run.err;
    const Json doc = ParseJsonFile(folder / "r.json");
    ASSERT_EQ(doc["results"].items.size(), 2u);
    for (const Json& r : doc["results"].items) {
        SCOPED_TRACE(r["program"].text);
        EXPECT_EQ(r["picture_matches_reference"].boolean, r["program"].text == "bench-x87a-whole");
        EXPECT_EQ(r["picture_matches_reference"].type, Json::kBool);
    }
    // The right build on the same command: exit code 0, and the two x87b pictures one
    // pixel apart.
    const RunResult right_run = RunSuite({"--kernels", "x87b", "--regions", "whole", "--runs",
                                          "1", "--warmup", "0", "--images", right.string()});
    EXPECT_EQ(right_run.status, 0) << right_run.err;
    Picture drawn, expected;
    ASSERT_TRUE(DecodePng(wrong / "x87b-whole.png", &drawn));
    ASSERT_TRUE(DecodePng(right / "x87b-whole.png", &expected));
    int differing = 0;
    for (size_t p = 0; p < drawn.size(); p += 3)
        differing += std::memcmp(&drawn[p], &expected[p], 3) != 0;
    EXPECT_EQ(differing, 1);
    fs::remove_all(folder);
}

TEST(SuiteRun, HelpListsEveryOption) {
    const fs::path folder = MakeTempFolder();
    const RunResult run = RunSuite({"--help"});
    EXPECT_EQ(run.status, 0);
    // The parser's own list: each name is one it accepts, and the help shows each one.
    const std::vector<std::string> names = RunOptionNames();
    EXPECT_GE(names.size(), 16u);
    for (const std::string& option : names) {
        EXPECT_NE(run.out.find("  " + option + " "), std::string::npos) << option;
        Options parsed;
        std::string arg = option, value = "x";
        char* argv[] = {const_cast<char*>("bench-suite"), arg.data(), value.data()};
        const std::string error = ParseOptions(3, argv, &parsed);
        EXPECT_EQ(error.find("unknown option '" + option), std::string::npos) << error;
    }
    EXPECT_TRUE(FolderEntries(folder).empty());
    fs::remove_all(folder);
}

// Bad input: a message naming the problem, exit code 2, no rendering started and no file
// left behind, whatever else the command line asked for, as the program itself ends. A
// few cases: every message the parser and the output checks give is in options_test.cpp
// and run_command_test.cpp, in-process.
TEST(SuiteRun, BadInputFailsBeforeAnyWorkAndLeavesNoFile) {
    const fs::path folder = MakeTempFolder();
    const std::string dir = folder.string();
    // A file where the HTML page's folder of pictures would go: never replaced.
    const std::string plain_file = dir + "/report-files";
    std::ofstream(plain_file) << "not a folder";
    const std::string ok_json = dir + "/ok.json";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--json", ok_json, "--runs", "0"}, "not a positive integer"},
        {{"--json", ok_json, "--images", dir + "/a/b"}, "does not exist"},
        {{"--json", "-", "--markdown", "-"}, "only one of --json, --markdown, --html, --csv and --bbcode can be '-'"},
        {{"--json", ok_json, "--html", dir + "/report.html"}, "--html: '" + plain_file + "' is not a folder"},
    };
    for (const auto& c : cases) {
        const RunResult run = RunSuite(c.args);
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_NE(Unwrapped(run.err).find(c.message), std::string::npos) << shown << "\n" << run.err;
        EXPECT_EQ(run.err.find(": reference: "), std::string::npos) << shown << run.err;
        EXPECT_TRUE(run.out.empty()) << shown << run.out;
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"report-files"}) << shown;
    }
    fs::remove_all(folder);
}

// The label heads every output; the JSON names the processor by its CPUID signature and
// the suite by its version and build; the CSV has a line per program.
TEST(SuiteRun, LabelAndIdentityInEveryOutput) {
    const fs::path folder = MakeTempFolder();
    const fs::path json = folder / "r.json", markdown = folder / "t.md", html = folder / "r.html",
                   csv = folder / "r.csv";
    const std::string label = "K6-2 \"450\", 100 MHz bus";
    const RunResult run = RunSuite({"--kernels", "x87a", "--regions", "whole,detail", "--runs", "1",
                                    "--warmup", "0", "--label", label, "--json", json.string(),
                                    "--markdown", markdown.string(), "--html", html.string(),
                                    "--csv", csv.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string title = std::string("bench-suite ") + kSuiteVersion + ": " + label;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), title);
    const std::string md = ReadFile(markdown);
    EXPECT_EQ(md.substr(0, md.find("  \n")), title);
    EXPECT_NE(ReadFile(html).find("<title>bench-suite: K6-2 &quot;450&quot;, 100 MHz bus</title>"),
              std::string::npos);
    const Json doc = ParseJsonFile(json);
    EXPECT_EQ(doc["suite_version"].text, kSuiteVersion);
    EXPECT_EQ(doc["suite"]["version"].text, kSuiteVersion);
#if defined(BENCH_PORTABLE_KERNELS)
    EXPECT_EQ(doc["suite"]["kernels"].text, "portable");
#else
    EXPECT_EQ(doc["suite"]["kernels"].text, "assembly");
#endif
    EXPECT_EQ(doc["suite"]["emulated"].type, Json::kBool);
    EXPECT_EQ(doc["machine"]["label"].text, label);
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    ASSERT_TRUE(__get_cpuid(1, &a, &b, &c, &d));
    const Json& cpuid = doc["machine"]["cpuid"];
    // Family 6 and 15 add the extended model; 15 also the extended family.
    const unsigned family = (a >> 8) & 0xF;
    const unsigned model = ((a >> 4) & 0xF) + (family == 6 || family == 15 ? ((a >> 16) & 0xF) << 4 : 0);
    EXPECT_EQ(cpuid["family"].number, family + (family == 15 ? (a >> 20) & 0xFF : 0));
    EXPECT_EQ(cpuid["model"].number, model);
    EXPECT_EQ(cpuid["stepping"].number, a & 0xF);
    EXPECT_EQ(cpuid["vendor"].text, doc["machine"]["vendor"].text);
    EXPECT_EQ(cpuid["brand_index"].number, b & 0xFF);
    EXPECT_TRUE(cpuid["l2_kb"].type == Json::kNull || cpuid["l2_kb"].type == Json::kNumber);
    EXPECT_NEAR(doc["machine"]["tsc_mhz"].number, doc["machine"]["tsc_hz"].number / 1e6, 1e-3);
#endif
    // RFC 4180: the label's quotes doubled, the field quoted for its comma; CR LF.
    const std::string text = ReadFile(csv);
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "label,processor,program,kernel,view,available,cycles_per_iteration,ns_per_iteration,"
              "picture_matches,median_s,min_s,max_s,iterations,ticks_per_iteration,core_clock_mhz,"
              "interrupted");
    EXPECT_EQ(CountOf(text, "\r\n"), 3);
    EXPECT_EQ(CountOf(text, "\n"), 3);
    EXPECT_EQ(CountOf(text, "\"K6-2 \"\"450\"\", 100 MHz bus\"," + doc["machine"]["processor"].text +
                                ",bench-x87a-"),
              2);
    for (const char* program : {"bench-x87a-detail", "bench-x87a-whole"}) {
        const Json* r = FindResult(doc["results"], program);
        ASSERT_NE(r, nullptr);
        const size_t line = text.find(std::string(program) + ",x87a," +
                                      (std::string(program).find("whole") != std::string::npos ? "whole" : "detail") +
                                      ",yes,");
        ASSERT_NE(line, std::string::npos) << text;
        const std::string row = text.substr(line, text.find("\r\n", line) - line);
        EXPECT_NE(row.find("," + std::to_string(static_cast<int64_t>((*r)["iterations"].number)) + ","),
                  std::string::npos)
            << row;
    }
    fs::remove_all(folder);
}

// Under the emulator of a processor with 3DNow!, the 3DNow! kernels draw and their
// pictures are checked; the times are labelled as emulated.
TEST(SuiteRun, EmulatedRunDrawsWith3DNowAndSaysSo) {
    const std::string emulator = BENCH_QEMU_X86_64;
    if (emulator.empty()) GTEST_SKIP() << "qemu-x86_64 not found; scripts/install-deps.sh emulator";
    const fs::path folder = MakeTempFolder();
    const fs::path json = folder / "r.json";
    const fs::path images = folder / "img";
    const CommandWrap on_phenom = [&](const std::string& command) {
        return emulator + " -cpu phenom " + command;
    };
    const RunResult run = RunSuite({"--kernels", "3dnow-packed", "--regions", "whole", "--json",
                                    json.string(), "--images", images.string()},
                                   on_phenom);
#if defined(BENCH_HAS_3DNOW_KERNELS)
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = ParseJsonFile(json);
    EXPECT_TRUE(doc["machine"]["emulated"].boolean);
    EXPECT_EQ(doc["machine"]["timings"].text, "emulated, not comparable");
    EXPECT_TRUE(doc["machine"]["has_3dnow"].boolean);
    EXPECT_NE(Unwrapped(run.out).find("emulated, not comparable"), std::string::npos) << run.out;
    EXPECT_EQ(LinesWiderThan79(run.out), std::vector<std::string>()) << run.out;
    // The emulator's own warnings aside.
    std::string ours;
    for (size_t at = 0; at < run.err.size();) {
        const size_t end = std::min(run.err.find('\n', at), run.err.size());
        if (run.err.compare(at, 12, "qemu-x86_64:") != 0) ours += run.err.substr(at, end - at) + "\n";
        at = end + 1;
    }
    EXPECT_EQ(LinesWiderThan79(ours), std::vector<std::string>()) << run.err;
    // Emulated runs draw once unless asked for more.
    EXPECT_EQ(doc["settings"]["runs"].number, kEmulatedRuns);
    EXPECT_EQ(doc["settings"]["warmup"].number, kEmulatedWarmup);
    const Json* r = FindResult(doc["results"], "bench-3dnow-packed-whole");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE((*r)["available"].boolean) << (*r)["reason"].text;
    EXPECT_TRUE((*r)["picture_matches_reference"].boolean);
    g_formula_passes = 0;
    DrawPicture<FormulaCounted<Kernel3DNowPackedModel>>(kRegionWhole);
    EXPECT_EQ((*r)["iterations"].number, static_cast<double>(g_formula_passes));
    EXPECT_EQ(FileHash(images / "3dnow-packed-whole.png"), PinnedPngHash("3dnow-packed-whole.png"));
#else
    // The portable build holds no 3DNow! kernel: nothing selected can run, refused before
    // any work with the reason.
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(Unwrapped(run.err).find("bench-3dnow-packed-whole: 3DNow! kernels not built"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(json));
#endif
    fs::remove_all(folder);
}

// The comparison in every output: a base from another processor in which one program is
// certainly slower than any real run and one certainly faster.
TEST(SuiteRun, CompareWithASavedResultInEveryOutput) {
    const fs::path folder = MakeTempFolder();
    const fs::path base = folder / "base.json", json = folder / "r.json", md = folder / "r.md",
                   html = folder / "r.html";
    std::ofstream(base) << BaseJson(
        "AMD-K6(tm) 3D processor",
        BaseEntry("bench-x87a-whole", 1000, 1100, "250.5", 5) + ", " +
            BaseEntry("bench-x87b-whole", 1e-6, 2e-6, "null", 6) + ", " +
            BaseEntry("bench-x87a-detail", 5, 6) + ", " +
            "{\"program\": \"bench-3dnow-packed-whole\", \"available\": false, \"seconds\": null}");
    const RunResult run = RunSuite({"--kernels", "x87a,x87b", "--regions", "whole", "--runs", "5",
                                    "--warmup", "0", "--compare", base.string(), "--json",
                                    json.string(), "--markdown", md.string(), "--html",
                                    html.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = ParseJsonFile(json);
    const Json& c = doc["comparison"];
    ASSERT_EQ(c.type, Json::kObject);
    EXPECT_EQ(c["base_file"].text, base.string());
    EXPECT_EQ(c["base_processor"].text, "AMD-K6(tm) 3D processor");
    EXPECT_EQ(c["same_processor"].type, Json::kBool);
    EXPECT_FALSE(c["same_processor"].boolean);
    ASSERT_EQ(c["programs"].items.size(), 2u);
    const Json& a = c["programs"].items[0];
    const Json& b = c["programs"].items[1];
    EXPECT_EQ(a["program"].text, "bench-x87a-whole");
    EXPECT_EQ(a["verdict"].text, "faster");
    EXPECT_NEAR(a["base_ns_per_iteration"].number, 1050e9 / 124746207, 1e-3);
    EXPECT_NEAR(a["ns_ratio"].number,
                a["ns_per_iteration"].number / a["base_ns_per_iteration"].number, 1e-6);
    EXPECT_EQ(a["base_tsc_ticks_per_iteration"].number, 250.5);
    // Five runs against five, all apart: the exact p of complete separation.
    EXPECT_NEAR(a["p_value"].number, 2.0 / 252, 1e-6);
    EXPECT_EQ(a["base_runs"].number, 5);
    EXPECT_EQ(a["runs"].number, 5);
    ASSERT_EQ(a["ratio_interval"].items.size(), 2u);
    EXPECT_LT(a["ratio_interval"].items[0].number, a["ratio_interval"].items[1].number);
    EXPECT_LT(a["ratio_interval"].items[1].number, 0.01);
    EXPECT_EQ(a["note"].text.find("bench-x87a-whole is "), 0u) << a["note"].text;
    EXPECT_NEAR(b["p_value"].number, 2.0 / 462, 1e-6);
    EXPECT_EQ(b["base_runs"].number, 6);
    EXPECT_EQ(b["program"].text, "bench-x87b-whole");
    EXPECT_EQ(b["verdict"].text, "slower");
    EXPECT_EQ(b["base_tsc_ticks_per_iteration"].type, Json::kNull);
    EXPECT_EQ(b["ticks_ratio"].type, Json::kNull);
    ASSERT_EQ(c["only_in_base"].items.size(), 1u);
    EXPECT_EQ(c["only_in_base"].items[0].text, "bench-x87a-detail");

    for (const std::string& text : {Unwrapped(run.out), ReadFile(md), ReadFile(html)}) {
        EXPECT_NE(text.find("ANOTHER PROCESSOR"), std::string::npos) << text;
        EXPECT_NE(text.find("only in the base: bench-x87a-detail"), std::string::npos) << text;
        EXPECT_NE(text.find("faster"), std::string::npos);
        EXPECT_NE(text.find("slower"), std::string::npos);
    }
    // The console gives each verdict a row of its table; the files the sentence to quote.
    for (const std::string& text : {ReadFile(md), ReadFile(html)}) {
        // The sentence itself carries its interval, whatever the kernels' own verdicts were.
        const size_t slower = text.find("bench-x87b-whole is slower than the base, on ");
        ASSERT_NE(slower, std::string::npos) << text;
        const std::string sentence = text.substr(slower, text.find('\n', slower) - slower);
        EXPECT_NE(sentence.find(", 99 % interval "), std::string::npos) << sentence;
    }
    EXPECT_EQ(LinesWiderThan79(run.out), std::vector<std::string>()) << run.out;
    // Plain table: after the results, one row per compared program.
    const size_t compared = run.out.find("compared with ");
    ASSERT_NE(compared, std::string::npos) << run.out;
    EXPECT_GT(compared, run.out.find("bench-x87b-whole"));
    EXPECT_NE(run.out.find("\nbench-x87a-whole  ", compared), std::string::npos) << run.out;
    // The base's figures in the files (ns per iteration: 250.5 of the saved result).
    EXPECT_NE(ReadFile(md).find("| 250.500 |"), std::string::npos) << ReadFile(md);
    // The charts show the base's row beneath each program's, with every one of its runs as a
    // dot in the base's colour: ns for both programs (5 and 6 runs); ticks for bench-x87a-whole
    // alone (the other has none saved), its median without dots (the file holds no ticks per
    // run); and no cycles (none saved).
    const std::string page = ReadFile(html);
    const bool ticks = doc["machine"]["tsc_hz"].type == Json::kNumber;
    const std::regex base_figure("\">base [0-9]");
    EXPECT_EQ(std::distance(std::sregex_iterator(page.begin(), page.end(), base_figure), std::sregex_iterator()),
              2 + (ticks ? 1 : 0));
    const std::regex base_dot("<div class=\"run\" style=\"[^\"]*width:5px;height:5px;background:#e08a1e\"");
    EXPECT_EQ(std::distance(std::sregex_iterator(page.begin(), page.end(), base_dot), std::sregex_iterator()), 11)
        << page;
    fs::remove_all(folder);
}

// A base file that cannot be compared with: a message naming the problem, exit code 2,
// before any rendering, and nothing written, as the program itself ends. Two cases: every
// message the reader gives is in result_file_test.cpp, and --compare's refusal in-process in
// run_command_test.cpp.
TEST(SuiteRun, BadBaseFileFailsBeforeAnyWorkAndWritesNothing) {
    const fs::path folder = MakeTempFolder();
    const std::string dir = folder.string();
    const struct {
        const char* what;
        std::string contents;  // "" leaves the file missing
        const char* message;
    } cases[] = {
        {"missing", "", "cannot read"},
        {"no shared program", BaseJson("K6", BaseEntry("bench-x87a-detail", 1, 2)),
         "shares no program with this run (base: bench-x87a-detail; this run: bench-x87a-whole)"},
    };
    for (const auto& c : cases) {
        const fs::path base = folder / "base.json";
        fs::remove(base);
        if (!c.contents.empty()) std::ofstream(base) << c.contents;
        const RunResult run =
            RunSuite({"--kernels", "x87a", "--regions", "whole", "--compare", base.string(),
                      "--json", dir + "/r.json", "--markdown", dir + "/r.md", "--html",
                      dir + "/r.html", "--images", dir + "/img"});
        EXPECT_EQ(run.status, 2) << c.what;
        EXPECT_NE(run.err.find("--compare: "), std::string::npos) << c.what << "\n" << run.err;
        EXPECT_NE(Unwrapped(run.err).find(c.message), std::string::npos) << c.what << "\n" << run.err;
        EXPECT_EQ(run.err.find(": reference: "), std::string::npos) << c.what << run.err;
        EXPECT_TRUE(run.out.empty()) << c.what << run.out;
        EXPECT_EQ(FolderEntries(folder), c.contents.empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{"base.json"})
            << c.what;
    }
    fs::remove_all(folder);
}

// Ctrl-C or termination while an output is being written: the debugger stops the suite
// with the temporary file written but not yet renamed, and delivers the signal there.
TEST(SuiteRun, InterruptWhileWritingLeavesNoTemporaryFile) {
    const std::string gdb = BENCH_GDB;
    if (gdb.empty()) GTEST_SKIP() << "gdb not found; scripts/install-deps.sh tools";
    for (const char* signal_name : {"SIGINT", "SIGTERM"}) {
        const fs::path folder = MakeTempFolder();
        const fs::path log = folder / "gdb.txt";
        const std::string command =
            gdb + " -batch -nx -ex 'set breakpoint pending on' -ex 'handle SIGINT SIGTERM nostop noprint pass'"
            " -ex 'break fsync' -ex run -ex 'shell ls " + Quoted(folder.string()) + "' -ex 'signal " +
            signal_name + "' --args " + Quoted(BENCH_SUITE_PATH) +
            " --kernels x87a --regions whole --runs 1 --warmup 0 --json " +
            Quoted((folder / "r.json").string()) + " >" + Quoted(log.string()) + " 2>&1 </dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << signal_name;
        const std::string out = ReadFile(log);
        fs::remove(log);
        // The temporary file was there when the signal came, and the signal ended the run.
        EXPECT_NE(out.find("Breakpoint 1, "), std::string::npos) << out;
        EXPECT_NE(out.find("r.json.tmp-"), std::string::npos) << out;
        EXPECT_NE(out.find(std::string("terminated with signal ") + signal_name), std::string::npos)
            << out;
        EXPECT_TRUE(FolderEntries(folder).empty()) << signal_name;
        fs::remove_all(folder);
    }
}

}  // namespace
