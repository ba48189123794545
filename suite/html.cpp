// The HTML report: one self-contained page (styles inline, pictures as data URIs, charts as
// inline SVG, no script) with the run's document (the machine, the settings, the table,
// the notes and, when asked for, the comparison with a saved result), charts of the
// figures per iteration, and the pictures.
#include <algorithm>
#include <cstdint>

#include "reporting.h"
#include "run_text.h"
#include "system.h"

// Standard base64 with padding: twenty lines do not justify a library.
static std::string Base64(const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every group of up to three input bytes becomes four characters, padding included, so 4 bytes
    // reserve (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // n is 3 in every group but the last, where it can be 1 or 2.
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        // The group is packed into the low 24 bits with missing bytes as zero, so a lone byte 0x4D
        // gives v = 0x4D0000.
        for (size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // A group of n bytes yields n + 1 digits, six bits at a time from bit 18 down, and '=' for
        // the rest: one byte gives two digits and "==", two bytes give three digits and "=".
        for (size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// One program's row in a chart: its figure and range, and the saved result's beside them. A zero
// in any figure means nothing is drawn for it.
struct Bar {
    std::string label;
    double value;       // 0: none
    double base_value;  // the saved result's, 0: none
    double low, high;            // the range of the runs, 0: none
    double base_low, base_high;  // the saved result's
};

// A whisker over a bar from `low` to `high`, centred at `y`: the range of the runs.
static std::string Whisker(double low, double high, double top, int left, int width, int y,
                           int half) {
    // When either end of the range is missing (0), no whisker is drawn at all.
    if (low <= 0 || high <= 0) return "";
    // Values map linearly onto the bar width against the chart's largest value: with top 20 and
    // width 420, a low of 5 lands 105 units right of `left`.
    const double x0 = left + width * low / top, x1 = left + width * high / top;
    // Three strokes: a tick at low spanning y ± half, the line from low to high at y, and a tick
    // at high.
    return Format("<path class=\"range\" d=\"M%.1f %dV%dM%.1f %dH%.1fM%.1f %dV%d\"/>\n", x0,
                  y - half, y + half, x0, y, x1, x1, y - half, y + half);
}

// Horizontal bars, one per program, with the base's value as a thinner grey bar beneath.
static std::string BarChart(const std::string& title, const std::vector<Bar>& bars, bool with_base) {
    double top = 0;
    // The scale's top is the largest of every value, base and range end, so no bar or whisker runs
    // past the bar area.
    for (const Bar& b : bars) top = std::max({top, b.value, b.base_value, b.high, b.base_high});
    std::string out = "<h3>" + Escaped(title) + "</h3>\n";
    // When every figure is zero there is nothing to scale against, so the chart becomes a note
    // instead of an SVG.
    if (top <= 0) return out + "<p>no figures (no time-stamp counter)</p>\n";
    // A row with a base bar is taller, to fit the 8-unit grey bar and its caption beneath the
    // 18-unit main bar.
    const int label_width = 200, bar_width = 420, row = with_base ? 34 : 24;
    // For example, three programs with a base give 3 * 34 + 8 = 110 units of height.
    const int height = row * static_cast<int>(bars.size()) + 8;
    out += Format("<svg class=\"chart\" width=\"%d\" "
                  "height=\"%d\" role=\"img\" aria-label=\"%s\">\n",
                  label_width + bar_width + 80, height, Escaped(title).c_str());
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const int y = 4 + row * static_cast<int>(i);
        out += Format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%s</text>\n", label_width - 8,
                      y + 14, Escaped(b.label).c_str());
        // A program with no figure (0) gets only its label in this chart.
        if (b.value > 0) {
            const double w = bar_width * b.value / top;
            out += Format("<rect class=\"bar\" x=\"%d\" y=\"%d\" width=\"%.1f\" height=\"18\"/>"
                          "<text x=\"%.1f\" y=\"%d\">%.3f</text>\n",
                          label_width, y, w, label_width + w + 4, y + 14, b.value);
            // The whisker is centred on the 18-unit bar: y + 9, reaching 6 above and below.
            out += Whisker(b.low, b.high, top, label_width, bar_width, y + 9, 6);
        }
        if (with_base && b.base_value > 0) {
            const double w = bar_width * b.base_value / top;
            out += Format("<rect class=\"base\" x=\"%d\" y=\"%d\" width=\"%.1f\" height=\"8\"/>"
                          "<text class=\"small\" x=\"%.1f\" y=\"%d\">base %.3f</text>\n",
                          label_width, y + 20, w, label_width + w + 4, y + 28, b.base_value);
            // The base bar spans y + 20 to y + 28, so its whisker is centred at y + 24 with a
            // smaller reach.
            out += Whisker(b.base_low, b.base_high, top, label_width, bar_width, y + 24, 3);
        }
    }
    return out + "</svg>\n";
}

std::string FormatHtml(const Report& r, const std::vector<NamedPng>& pictures) {
    std::string out = HtmlPageStart(
        "bench-suite: " + RunLabel(r),
        ".bar { fill: #3b6fb6; } .base { fill: #aaa; } .range { stroke: #c0392b; stroke-width: 1.5; fill: none; }\n"
        "figure { display: inline-block; margin: 0 1em 1em 0; } figcaption { font-size: 0.9em; }\n");
    out += HtmlDocument(RunDocument(r, "\u2013"));

    const Comparison& c = r.comparison;
    std::vector<Bar> ns, ticks, cycles;
    bool any_cycles = false;
    for (const ProgramResult& k : r.programs) {
        // Programs that could not run on this machine get no row in any chart.
        if (!k.available) continue;
        // per turns a whole run's figure into a per-iteration one: a fastest run of 0.02 s over
        // 1e7 iterations gives 1e9 * 0.02 / 1e7 = 2 ns. Without an iteration count per is 0, so
        // the ranges are 0 and no whisker is drawn.
        const double per = k.iterations > 0 ? 1.0 / static_cast<double>(k.iterations) : 0;
        Bar n{ProgramName(k.kernel, k.region), k.ns_per_iteration, 0,
              1e9 * k.seconds.min * per, 1e9 * k.seconds.max * per, 0, 0};
        Bar t{n.label, k.ticks_per_iteration, 0, 0, 0, 0, 0};
        // The tick range comes from the raw tick samples, and only when the program has a tick
        // figure.
        if (k.ticks_per_iteration > 0 && !k.tick_samples.empty()) {
            t.low = *std::min_element(k.tick_samples.begin(), k.tick_samples.end()) * per;
            t.high = *std::max_element(k.tick_samples.begin(), k.tick_samples.end()) * per;
        }
        Bar y{n.label, k.cycles_per_iteration, 0, 0, 0, 0, 0};
        if (k.cycles_per_iteration > 0) {
            y.low = k.cycles.min * per;
            y.high = k.cycles.max * per;
            // The cycles chart is drawn only when at least one program has a cycles figure.
            any_cycles = true;
        }
        // The saved result is matched by program label. Only the nanosecond base carries a range;
        // if several entries match, the last one wins.
        for (const ComparedProgram& p : c.programs) {
            if (p.program != n.label) continue;
            n.base_value = p.base_ns;
            n.base_low = p.base_ns_min;
            n.base_high = p.base_ns_max;
            t.base_value = p.base_ticks;
            y.base_value = p.base_cycles;
        }
        ns.push_back(n);
        ticks.push_back(t);
        cycles.push_back(y);
    }
    // All three charts list the programs in the same order, one row each.
    if (!ns.empty()) {
        out += "<h2>Per iteration</h2>\n";
        // Base bars appear only when a comparison with a saved result was asked for.
        out += BarChart("nanoseconds per iteration (shorter is faster; red: the range of the runs)", ns, c.given);
        if (any_cycles) out += BarChart("core clock cycles per iteration", cycles, c.given);
        out += BarChart("time-stamp counter ticks per iteration", ticks, c.given);
    }

    if (!pictures.empty()) {
        out += "<h2>Pictures</h2>\n";
        for (const NamedPng& p : pictures) {
            // Each picture is embedded as a PNG data URI and shown at the screen's size.
            out += Format("<figure><img width=\"%d\" height=\"%d\" alt=\"%s\" src=\"data:image/png;base64,",
                          kScreenWidth, kScreenHeight, Escaped(p.title).c_str());
            out += Base64(p.png) + "\"><figcaption>" + Escaped(p.title) + "</figcaption></figure>\n";
        }
    }
    return out + HtmlPageEnd();
}
