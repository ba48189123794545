// The collection's dot plots (dot_plot.h). Every position is a whole pixel computed here:
// each dot is an empty block of a few pixels placed with "left" inside the plot's row, a
// block as wide as the plot and positioned relatively. A dot costs some 30 bytes per
// program, so the page grows by a few hundred bytes per result.
#include "dot_plot.h"

#include <algorithm>
#include <string>
#include <vector>

#include "report_blocks.h"
#include "system.h"

// IE 5 draws an empty block at least one line high unless its font is tiny and its
// overflow hidden; the sizes are in pixels throughout for the same reason.
const char* const kDotPlotStyle =
    "table.plot { border-collapse: collapse; font-size: 0.85em; }\n"
    "table.plot td { padding: 1px 6px 1px 0; white-space: nowrap; }\n"
    ".p { position: relative; width: 404px; height: 14px; background: #f2f2f2; "
    "font-size: 1px; overflow: hidden; }\n"
    ".p i { position: absolute; display: block; top: 4px; width: 4px; height: 6px; "
    "font-size: 1px; overflow: hidden; }\n"
    ".p b { position: absolute; display: block; top: 0; width: 2px; height: 14px; "
    "background: #000; font-size: 1px; overflow: hidden; }\n"
    ".p u { position: absolute; display: block; top: 0; width: 6px; height: 10px; "
    "border: 2px solid #d00000; font-size: 1px; overflow: hidden; }\n"
    ".axis { position: relative; width: 404px; height: 1.3em; }\n"
    ".axis span { position: absolute; display: block; top: 0; }\n"
    ".g0 i { background: #3b6fb6; } .g1 i { background: #e08a1e; } .g2 i { background: #3a9a4a; }\n"
    ".g3 i { background: #c8424a; } .g4 i { background: #8a5cc2; } .g5 i { background: #8c6d3f; }\n"
    ".g6 i { background: #d96fb4; } .g7 i { background: #5f9ea0; }\n";

namespace {

constexpr int kPlotWidth = 400;  // the span of the dots' left edges; a dot is 4 wide
constexpr int kColours = 8;      // the classes g0 to g7

// Four or five significant digits, as the tables show a figure.
std::string Digits(double value) {
    return Format(value >= 1000 ? "%.0f" : value >= 100 ? "%.1f" : value >= 10 ? "%.2f" : "%.3f", value);
}

// A dot: an empty block in the row at `left` pixels (a list of thousands of results has as
// many, each written without the C library's formatter).
void AppendDot(const char* tag, int left, const char* attributes, std::string* out) {
    *out += '<';
    *out += tag;
    *out += " style=\"left:";
    *out += std::to_string(left);
    *out += "px\"";
    *out += attributes;
    *out += "></";
    *out += tag;
    *out += '>';
}

int Pixel(double value, double lower, double upper) {
    if (upper <= lower) return kPlotWidth / 2;
    const double x = (value - lower) / (upper - lower) * kPlotWidth;
    return std::max(0, std::min(kPlotWidth, static_cast<int>(x + 0.5)));
}

// One list's plot: the models as rows in the list's order, each result a dot in its
// model's colour, the model's median a bar, the base ringed, and the scale under it.
std::string ListPlot(const Merge& merge, const ProgramRanking& r) {
    const double lower = r.figure[r.order.front()], upper = r.figure[r.order.back()];
    std::string out = "<table class=\"plot\">\n";
    for (size_t g = 0; g < r.groups.size(); ++g) {
        const ModelGroup& group = r.groups[g];
        out += Format("<tr><td>%d</td><td>", static_cast<int>(g + 1)) + Escaped(ShownField(group.model)) +
               Format("</td><td><div class=\"p g%d\">", static_cast<int>(g % kColours));
        for (size_t i : group.machines) AppendDot("i", Pixel(r.figure[i], lower, upper), "", &out);
        AppendDot("b", Pixel(group.median, lower, upper) + 1, "", &out);
        for (size_t i : group.machines) {
            if (i == merge.base) AppendDot("u", Pixel(r.figure[i], lower, upper) - 3, " title=\"the base\"", &out);
        }
        out += Format("</div></td><td>%d &times; %s</td></tr>\n", static_cast<int>(group.machines.size()),
                      Digits(group.median).c_str());
    }
    // The scale: its ends and its middle.
    out += "<tr><td></td><td></td><td><div class=\"axis\">";
    const double marks[] = {lower, (lower + upper) / 2, upper};
    const int at[] = {0, kPlotWidth / 2 - 12, kPlotWidth - 30};
    for (int k = 0; k < 3; ++k) out += Format("<span style=\"left:%dpx\">%s</span>", at[k], Digits(marks[k]).c_str());
    return out + "</div></td><td></td></tr>\n</table>\n";
}

}  // namespace

std::string CollectionPlots(const Merge& merge) {
    const std::string& base = merge.machines[merge.base].name;
    // Each program's two lists, each plot made on its own (on every processor).
    std::vector<std::string> plots(2 * merge.programs.size());
    ForEachIndexOf(plots.size(), [&merge, &plots](size_t k) {
        const size_t p = k / 2;
        const ProgramRanking* r = k % 2 == 0 ? &merge.by_cycles[p] : &merge.by_time[p];
        if (r->order.empty()) return;
        const std::string program = merge.programs[p].compare(0, 6, "bench-") == 0
                                        ? merge.programs[p].substr(6) : merge.programs[p];
        plots[k] = "<h3>" + Escaped(ShownField(program)) +
                   (r->measure == kCoreCycles ? ": core cycles per iteration"
                                              : ": results without core cycles, ns of wall time per iteration") +
                   "</h3>\n" + ListPlot(merge, *r);
    });
    std::string out;
    for (const std::string& plot : plots) out += plot;
    if (out.empty()) return out;
    return "<h2>Results by processor model</h2>\n<p>Each dot is one result's median per iteration, in "
           "its processor model's colour; the black bar is the model's median, the ringed block "
           "the base (" + Escaped(base) + "). Models are ranked fastest first; the figures at the "
           "right are the model's results and their median. Lower is faster.</p>\n" + out;
}
