// The charts of the HTML pages, a run's and merge's alike: a dot plot of positioned blocks
// (CSS1 and CSS positioning, no SVG, picture or script), which Internet Explorer 5 draws. Each row is one series of runs (a program on one machine, or the saved result's
// runs of it): every run as a dot, in run order from the top of the row to its bottom so
// that drift shows as a slant; the median as a short upright bar; the range of the runs as
// a line. All rows share one scale from 0. Text never sits in the plotting area: row
// labels are in a column to its left, the figures in a column to its right, and the
// legend above it, each line of it a mark and its words.
#pragma once

#include <string>
#include <vector>

struct ChartRow {
    std::string label;   // left of the plot (untrusted text is fine: it is escaped); "" none
    std::string figure;  // right of the plot, e.g. "85.120"; "" none
    const char* colour;  // of every mark of the row, e.g. "#3b6fb6"
    double median = 0;   // 0: no median mark
    double low = 0, high = 0;  // the range; 0: taken from `runs`
    std::vector<double> runs;  // every run's value, in run order; may be empty
    bool gap_before = false;   // a little space above: the first row of a group
};

struct ChartLegendEntry {
    const char* colour;
    std::string words;  // untrusted text is fine: it is escaped
};

// The style the charts need; each page adds it to its own (HtmlPageStart).
extern const char* const kChartStyle;

// The chart as a <div class="chart"> of positioned blocks, described by `title` for screen
// readers; without a
// positive figure in any row, a paragraph saying `empty` instead. The legend lists
// `legend` and then what the dot, the bar and the line stand for.
std::string DotChart(const std::string& title, const std::vector<ChartRow>& rows,
                     const std::vector<ChartLegendEntry>& legend, const std::string& empty);
