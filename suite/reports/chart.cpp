// The dot plot of the HTML pages (chart.h). Every position is computed here, so that the
// text columns and the plotting area cannot meet: the row labels end left of the plot,
// the figures start right of it, and each legend line has a line of its own.
#include "chart.h"

#include <algorithm>
#include <cstdint>

#include "report_blocks.h"
#include "system.h"

const char* const kChartStyle =
    ".chart .range { stroke-width: 1.5; fill: none; } .chart .run { fill-opacity: 0.6; }\n";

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

// The marks of one row whose top is `top`: the range as a line through the middle, the
// median as an upright bar over the row's height, every run as a dot, the first at the top.
std::string RowMarks(const ChartRow& r, double origin, double scale, int left, int top) {
    const int middle = top + kRowHeight / 2;
    double low = r.low, high = r.high;
    if ((low <= 0 || high <= 0) && !r.runs.empty()) {
        low = *std::min_element(r.runs.begin(), r.runs.end());
        high = *std::max_element(r.runs.begin(), r.runs.end());
    }
    std::string out;
    if (low > 0 && high > 0)
        out += Format("<path class=\"range\" stroke=\"%s\" d=\"M%.1f %dH%.1f\"/>", r.colour,
                      left + scale * (low - origin), middle, left + scale * (high - origin));
    if (r.median > 0)
        out += Format("<rect x=\"%.1f\" y=\"%d\" width=\"3\" height=\"%d\" fill=\"%s\"/>",
                      left + scale * (r.median - origin) - 1.5, top + 1, kRowHeight - 2, r.colour);
    const size_t n = r.runs.size();
    for (size_t i = 0; i < n; ++i) {
        if (r.runs[i] <= 0) continue;
        const double y = n > 1 ? top + 3 + (kRowHeight - 6) * static_cast<double>(i) / (n - 1) : middle;
        out += Format("<circle class=\"run\" cx=\"%.1f\" cy=\"%.1f\" r=\"2.2\" fill=\"%s\"/>",
                      left + scale * (r.runs[i] - origin), y, r.colour);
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
    int width = figures + std::min(kMaxFigureWidth, kCharacterWidth * figure_chars) + 4;
    // The legend: one line per entry, a square and its words; then the key to the marks.
    const char* const key = "each run, the first at the top; the median; the range of the runs";
    std::string legend_svg;
    int y = 2;
    for (const ChartLegendEntry& e : legend) {
        legend_svg += Format("<rect x=\"0\" y=\"%d\" width=\"12\" height=\"12\" fill=\"%s\"/>", y + 2, e.colour) +
                      Format("<text x=\"20\" y=\"%d\">", y + 13) + Escaped(e.words) + "</text>\n";
        width = std::max(width, 20 + kCharacterWidth * ShownCharacters(e.words));
        y += kLegendLine;
    }
    ChartRow sample{"", "", "#555", 27, 0, 0, {8, 20, 34, 44}, false};
    legend_svg += RowMarks(sample, 0, 1.0, 0, y) +
                  Format("<text x=\"60\" y=\"%d\">", y + 13) + Escaped(key) + "</text>\n";
    width = std::max(width, 60 + kCharacterWidth * static_cast<int>(std::string(key).size()));
    y += kLegendLine + 8;

    double lower, upper, step;
    Scale(bottom, top, &lower, &upper, &step);
    const double scale = kPlotWidth / (upper - lower);
    // Light upright lines at the ticks behind the rows, then the rows.
    const int rows_top = y;
    int rows_bottom = y;
    for (const ChartRow& r : rows) rows_bottom += kRowHeight + (r.gap_before ? kGroupGap : 0);
    std::string grid, axis;
    for (double v = lower; v <= upper + step / 2; v += step) {
        const double x = left + scale * (v - lower);
        grid += Format("<path stroke=\"#ddd\" d=\"M%.1f %dV%d\"/>", x, rows_top, rows_bottom + 4);
        axis += Format("<path stroke=\"#555\" d=\"M%.1f %dV%d\"/>", x, rows_bottom + 4, rows_bottom + 8) +
                Format("<text class=\"small\" x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">", x, rows_bottom + 20) +
                TickText(v, step) + "</text>";
    }
    axis = Format("<path stroke=\"#555\" d=\"M%d %dH%d\"/>", left, rows_bottom + 4, left + kPlotWidth) + axis + "\n";
    std::string body = grid + "\n";
    for (const ChartRow& r : rows) {
        if (r.gap_before) y += kGroupGap;
        if (!r.label.empty())
            body += Format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">", left - kTextGap, y + 13) +
                    Escaped(r.label) + "</text>\n";
        body += RowMarks(r, lower, scale, left, y);
        if (!r.figure.empty())
            body += Format("<text x=\"%d\" y=\"%d\">", figures, y + 13) + Escaped(r.figure) + "</text>\n";
        y += kRowHeight;
    }
    return Format("<svg class=\"chart\" width=\"%d\" height=\"%d\" role=\"img\" aria-label=\"",
                  width, y + 28) +
           Escaped(title) + "\">\n" + legend_svg + body + axis + "</svg>\n";
}
