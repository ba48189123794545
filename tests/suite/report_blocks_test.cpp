// The reporting blocks a run's outputs and merge's share: each case shows a rule the
// outputs rely on.
#include <gtest/gtest.h>

#include <string>

#include "report_blocks.h"

namespace {

// Columns aligned by their letters; a short row (a program with its reason) pads only its
// first cell and takes no part in the other columns' widths.
TEST(SuiteReportBlocks, AlignedColumnsAndShortRows) {
    const Rows rows = {{"program", "s", "picture"},
                       {"bench-x87a-whole", "0.5", "matches"},
                       {"bench-x", "12.25", "DIFFERS"},
                       {"bench-3dnow", "unavailable: a reason longer than any column"}};
    EXPECT_EQ(AlignedColumns(rows, "lrl"),
              "program               s  picture\n"
              "bench-x87a-whole    0.5  matches\n"
              "bench-x           12.25  DIFFERS\n"
              "bench-3dnow       unavailable: a reason longer than any column\n");
    // Past the letters' end columns are right-aligned; trailing spaces are cut.
    EXPECT_EQ(AlignedColumns({{"a", "1", ""}, {"bb", "22", "x"}}, "l"), "a    1\nbb  22  x\n");
}

TEST(SuiteReportBlocks, WrappedKeepsANumberWithItsPercent) {
    // "faster by 2" would fit in 12 columns, but not with its " %".
    EXPECT_EQ(Wrapped("faster by 2 % at most", 12), "faster by\n2 % at most\n");
    EXPECT_EQ(Wrapped("one two three", 7, 2, "> "), "> one\n  two\n  three\n");
}

// What each format must escape, and how a figure is told from a word.
TEST(SuiteReportBlocks, EscapingAndFigures) {
    EXPECT_EQ(MarkdownCell("a|b|"), "a\\|b\\|");
    EXPECT_EQ(MarkdownTable({"name", "n"}, {{"x|y", "1"}}, "l"),
              "| name | n |\n|---|---:|\n| x\\|y | 1 |\n");
    EXPECT_EQ(Escaped("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
    EXPECT_EQ(HtmlTable({"a", "b", "c"}, {{"1", "(2)", "w"}, {"x", "spans"}}, 1),
              "<table>\n<tr><th>a</th><th>b</th><th>c</th></tr>\n"
              "<tr><td>1</td><td class=\"n\">(2)</td><td>w</td></tr>\n"
              "<tr><td>x</td><td colspan=\"2\">spans</td></tr>\n</table>\n");
    EXPECT_EQ(CsvLine({"plain", "a,b", "say \"hi\"", "K6\xe2\x80\x93" "2"}),
              "plain,\"a,b\",\"say \"\"hi\"\"\",K6???2\r\n");
    EXPECT_EQ(CsvFigure(0), "");
    EXPECT_EQ(CsvFigure(1.0 / 3), "0.333333333");
    EXPECT_EQ(Figure(0, "%.3f", "-"), "-");
    EXPECT_EQ(Figure(2.5, "%.3f", "-"), "2.500");
}

TEST(SuiteReportBlocks, PageHeadEscapesItsTitle) {
    const std::string page = HtmlPageStart("bench-suite: <K6>", ".x { }\n") + HtmlPageEnd();
    EXPECT_NE(page.find("<title>bench-suite: &lt;K6&gt;</title>"), std::string::npos);
    EXPECT_NE(page.find("<h1>bench-suite: &lt;K6&gt;</h1>"), std::string::npos);
    EXPECT_NE(page.find(".x { }\n</style>"), std::string::npos);
    EXPECT_EQ(page.compare(0, 15, "<!DOCTYPE html>"), 0);
    EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");
}

}  // namespace
