// The dot plot of the HTML pages (chart.h). Every position is computed here, so that the
// text columns and the plotting area cannot meet: the row labels end left of the plot,
// the figures start right of it, and each legend line has a line of its own.
#include "chart.h"

#include <algorithm>
#include <cstdint>

#include "report_blocks.h"
#include "system.h"

// Every piece of a chart is a block placed by its left and top edge in pixels inside the
// chart's own block: CSS1 and CSS positioning, both supported since Internet Explorer 5.
// A mark is an empty block with a background; its font size of 1 pixel keeps old engines
// from growing it to a line of text.
const char* const kChartStyle =
    ".chart { position: relative; margin: 0.3em 0 1em 0; }\n"
    ".chart div { position: absolute; overflow: hidden; }\n"
    ".chart .run, .chart .median, .chart .range, .chart .key, .chart .grid, .chart .axis "
    "{ font-size: 1px; line-height: 1px; }\n"
    ".chart .label, .chart .figure, .chart .words, .chart .tick "
    "{ font: 13px sans-serif; line-height: 16px; height: 16px; white-space: nowrap; color: #222; }\n"
    ".chart .label { text-align: right; } .chart .tick { font-size: 11px; text-align: center; color: #555; }\n";

namespace {

// A width in pixels no 13-pixel sans-serif glyph of the usual scripts exceeds on average
// over a field; a longer text is only cut at the picture's edge, never drawn over a mark.
constexpr int kCharacterWidth = 8;
constexpr int kPlotWidth = 440;           // the plotting area
constexpr int kRowHeight = 18, kGroupGap = 8, kLegendLine = 20;
constexpr int kTextGap = 12;              // between a text column and the plot
constexpr int kMaxLabelWidth = 260, kMaxFigureWidth = 200;

// The characters the text shows, by their first bytes (ShownText leaves valid UTF-8).
int ShownCharacters(const std::string& text) {
    int n = 0;
    for (char c : ShownText(text)) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// A pixel position: the nearest whole pixel (positions are never negative).
int Pixel(double x) { return static_cast<int>(x + 0.5); }

// A mark: a block of `colour` with its top left corner at (left, top).
std::string Mark(const char* kind, int left, int top, int width, int height, const char* colour) {
    return Format("<div class=\"%s\" style=\"left:%dpx;top:%dpx;width:%dpx;height:%dpx;background:%s\"></div>",
                  kind, left, top, width, height, colour);
}

// A text `width` pixels wide whose line starts at `top`; cut at its right edge. `text` is
// escaped.
std::string Text(const char* kind, int left, int top, int width, const std::string& text) {
    return Format("<div class=\"%s\" style=\"left:%dpx;top:%dpx;width:%dpx\">", kind, left, top, width) +
           Escaped(text) + "</div>";
}

// The marks of one row whose top is `top`: the range as a line through the middle, the
// median as an upright bar over the row's height, every run as a dot, the first at the top;
// each drawn over the ones before it.
std::string RowMarks(const ChartRow& r, double origin, double scale, int left, int top) {
    const int middle = top + kRowHeight / 2;
    double low = r.low, high = r.high;
    if ((low <= 0 || high <= 0) && !r.runs.empty()) {
        low = *std::min_element(r.runs.begin(), r.runs.end());
        high = *std::max_element(r.runs.begin(), r.runs.end());
    }
    std::string out;
    if (low > 0 && high > 0) {
        const int from = Pixel(left + scale * (low - origin)), to = Pixel(left + scale * (high - origin));
        out += Mark("range", from, middle - 1, std::max(1, to - from), 2, r.colour);
    }
    if (r.median > 0)
        out += Mark("median", Pixel(left + scale * (r.median - origin) - 1.5), top + 1, 3, kRowHeight - 2, r.colour);
    const size_t n = r.runs.size();
    for (size_t i = 0; i < n; ++i) {
        if (r.runs[i] <= 0) continue;
        const double y = n > 1 ? top + 3 + (kRowHeight - 6) * static_cast<double>(i) / (n - 1) : middle;
        out += Mark("run", Pixel(left + scale * (r.runs[i] - origin) - 2), Pixel(y - 2), 5, 5, r.colour);
    }
    return out + "\n";
}

// The scale of the plot: from `*lower` to `*upper` in steps of `*step`, round numbers
// (1, 2 or 5 times a power of ten) around every value from `low` to `high`. It starts at 0
// where the values lie far apart (the lowest under a third of the highest); otherwise just
// below the lowest, so that the spread of close runs shows (the axis says where it starts).
// Loops instead of floor and log10: the Windows 98 runtime lacks some of them.
void Scale(double low, double high, double* lower, double* upper, double* step) {
    if (low > high / 3) low -= (high - low) * 0.05 + high * 1e-6;
    else low = 0;
    const double span = high - low;
    double s = 1;
    while (s * 10 < span) s *= 10;
    while (s > span) s /= 10;
    // Four to ten steps over the span.
    if (span / s < 2) s /= 5;
    else if (span / s < 4) s /= 2;
    *step = s;
    *lower = low > 0 ? s * static_cast<double>(static_cast<int64_t>(low / s)) : 0;
    *upper = *lower;
    while (*upper < high) *upper += s;
}

// A tick's value with as many decimals as the step needs.
std::string TickText(double value, double step) {
    return Format(step >= 1 ? "%.0f" : step >= 0.1 ? "%.1f" : step >= 0.01 ? "%.2f" : "%.3f", value);
}

}  // namespace

std::string DotChart(const std::string& title, const std::vector<ChartRow>& rows,
                     const std::vector<ChartLegendEntry>& legend, const std::string& empty) {
    double top = 0, bottom = 0;
    int label_chars = 0, figure_chars = 0;
    for (const ChartRow& r : rows) {
        for (double v : r.runs) {
            top = std::max(top, v);
            if (v > 0) bottom = bottom > 0 ? std::min(bottom, v) : v;
        }
        for (double v : {r.median, r.low, r.high}) {
            top = std::max(top, v);
            if (v > 0) bottom = bottom > 0 ? std::min(bottom, v) : v;
        }
        label_chars = std::max(label_chars, ShownCharacters(r.label));
        figure_chars = std::max(figure_chars, ShownCharacters(r.figure));
    }
    if (top <= 0) return "<p>" + Escaped(empty) + "</p>\n";

    const int left = std::min(kMaxLabelWidth, kTextGap + kCharacterWidth * label_chars);
    const int figures = left + kPlotWidth + kTextGap;
    const int figure_width = std::min(kMaxFigureWidth, kCharacterWidth * figure_chars) + 4;
    int width = figures + figure_width;
    // The legend: one line per entry, a square and its words; then the key to the marks.
    // The words' width is set once the chart's width is known.
    const char* const key = "each run, the first at the top; the median; the range of the runs";
    struct Words {
        int left, top;
        std::string text;
    };
    std::vector<Words> words;
    std::string legend_marks;
    int y = 2;
    for (const ChartLegendEntry& e : legend) {
        legend_marks += Mark("key", 0, y + 2, 12, 12, e.colour);
        words.push_back({20, y, e.words});
        width = std::max(width, 20 + kCharacterWidth * ShownCharacters(e.words));
        y += kLegendLine;
    }
    ChartRow sample{"", "", "#555", 27, 0, 0, {8, 20, 34, 44}, false};
    legend_marks += RowMarks(sample, 0, 1.0, 0, y);
    words.push_back({60, y, key});
    width = std::max(width, 60 + kCharacterWidth * static_cast<int>(std::string(key).size()));
    y += kLegendLine + 8;
    std::string legend_text;
    for (const Words& w : words) legend_text += Text("words", w.left, w.top, width - w.left, w.text) + "\n";

    double lower, upper, step;
    Scale(bottom, top, &lower, &upper, &step);
    const double scale = kPlotWidth / (upper - lower);
    // Light upright lines at the ticks behind the rows, then the rows.
    const int rows_top = y;
    int rows_bottom = y;
    for (const ChartRow& r : rows) rows_bottom += kRowHeight + (r.gap_before ? kGroupGap : 0);
    std::string grid, axis = Mark("axis", left, rows_bottom + 4, kPlotWidth + 1, 1, "#555");
    for (double v = lower; v <= upper + step / 2; v += step) {
        const int x = Pixel(left + scale * (v - lower));
        grid += Mark("grid", x, rows_top, 1, rows_bottom + 4 - rows_top, "#ddd");
        axis += Mark("axis", x, rows_bottom + 4, 1, 5, "#555") +
                Text("tick", x - 30, rows_bottom + 9, 60, TickText(v, step));
    }
    std::string body = grid + "\n";
    for (const ChartRow& r : rows) {
        if (r.gap_before) y += kGroupGap;
        if (!r.label.empty()) body += Text("label", 0, y + 1, left - kTextGap, r.label) + "\n";
        body += RowMarks(r, lower, scale, left, y);
        if (!r.figure.empty()) body += Text("figure", figures, y + 1, figure_width, r.figure) + "\n";
        y += kRowHeight;
    }
    return Format("<div class=\"chart\" style=\"width:%dpx;height:%dpx\" role=\"img\" aria-label=\"", width,
                  y + 28) +
           Escaped(title) + "\">\n" + legend_marks + legend_text + body + axis + "\n</div>\n";
}
