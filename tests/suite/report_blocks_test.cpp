// The reporting blocks a run's outputs and merge's share: each case shows a rule the
// outputs rely on.
#include <gtest/gtest.h>

#include <string>

#include "options.h"
#include "report_blocks.h"
#include "unicode_text.h"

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

// A terminal draws East Asian wide and fullwidth characters in two columns and combining
// marks in none: the widths the console's columns and notes are laid out by.
TEST(SuiteReportBlocks, ColumnsAlignByTheColumnsATerminalDraws) {
    const struct {
        const char* text;
        size_t width;
    } cases[] = {
        {"", 0},
        {"K6-2 450", 8},
        {"K\xc3\xbc" "che", 5},                          // ü precomposed
        {"Ku\xcc\x88" "che", 5},                         // u and a combining diaeresis
        {"\xe5\x8f\xb0\xe6\x89\x80", 4},                 // 台所: CJK ideographs
        {"\xef\xbc\xa1\xef\xbc\xa2", 4},                 // ＡＢ: fullwidth Latin
        {"\xef\xbd\xb1\xef\xbd\xb2", 2},                 // ｱｲ: halfwidth katakana
        {"\xed\x95\x9c\xea\xb5\xad", 4},                 // 한국: Hangul syllables
        {"\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab", 2},     // 한 from its jamo: vowel and final join
        {"\xf0\x9f\x98\x80", 2},                         // an emoji, wide
        {"\xe2\x9d\xa4\xef\xb8\x8f", 1},                 // a heart and its variation selector
        {"\xd0\x9a\xd0\xb8\xd0\xb5\xd0\xb2", 4},         // Киев
        {"\xff", 1},                                     // a stray byte (shown escaped later)
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;

    EXPECT_EQ(AlignedColumns({{"label", "n"},
                              {"\xe5\x8f\xb0\xe6\x89\x80 K6-2", "1"},
                              {"Cafe\xcc\x81", "22"}},
                             "lr"),
              "label       n\n"
              "\xe5\x8f\xb0\xe6\x89\x80 K6-2   1\n"
              "Cafe\xcc\x81       22\n");
    // 台所 is four columns: two fit in nine, three do not.
    const std::string kitchen = "\xe5\x8f\xb0\xe6\x89\x80";
    EXPECT_EQ(Wrapped(kitchen + " " + kitchen + " " + kitchen, 9),
              kitchen + " " + kitchen + "\n" + kitchen + "\n");
}

// --label takes printable text in any language, up to 100 characters (not bytes), and
// refuses invalid UTF-8 and control characters, naming what it found.
TEST(SuiteReportBlocks, LabelInAnyLanguageButNoControl) {
    std::string hundred_wide;
    for (int i = 0; i < 100; ++i) hundred_wide += "\xe5\x8f\xb0";
    const struct {
        std::string label, error;
    } cases[] = {
        {"K6-2 450 @ 100 MHz bus, Windows 98 SE", ""},
        {"K\xc3\xbc" "che \xe5\x8f\xb0\xe6\x89\x80 \xd0\x9a\xd0\xb8\xd0\xb5\xd0\xb2 Cafe\xcc\x81 \xf0\x9f\x98\x80", ""},
        {hundred_wide, ""},
        {hundred_wide + "x", "--label: longer than 100 characters"},
        {"", "--label: empty text"},
        {"K6\xff" "2", "--label: not valid UTF-8 text (byte 3 is 0xff)"},
        {"K6\xc0\xaf", "--label: not valid UTF-8 text (byte 3 is 0xc0)"},     // overlong '/'
        {"\xed\xa0\x80", "--label: not valid UTF-8 text (byte 1 is 0xed)"},   // a surrogate
        {"\xe5\x8f", "--label: not valid UTF-8 text (byte 1 is 0xe5)"},       // cut short
        {"red \x1b[31m", "--label: the text has a control character (U+001B)"},
        {"a\x7f", "--label: the text has a control character (U+007F)"},
        {"a\xc2\x9b", "--label: the text has a control character (U+009B)"},
        {"abc\xe2\x80\xae" "fed", "--label: the text has a control character (U+202E)"},
        {"a\xe2\x81\xa6" "b", "--label: the text has a control character (U+2066)"},
        {"line\xe2\x80\xa8" "two", "--label: the text has a control character (U+2028)"},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckLabel(c.label), c.error) << c.label;
}

TEST(SuiteReportBlocks, WrappedKeepsANumberWithItsPercent) {
    // "faster by 2" would fit in 12 columns, but not with its " %".
    EXPECT_EQ(Wrapped("faster by 2 % at most", 12), "faster by\n2 % at most\n");
    // With what follows the sign: a threshold that ends a sentence.
    EXPECT_EQ(Wrapped("threshold 0.5 %. noise", 14), "threshold\n0.5 %. noise\n");
    EXPECT_EQ(Wrapped("one two three", 7, 2, "> "), "> one\n  two\n  three\n");
}

// What each format must escape, and how a figure is told from a word.
TEST(SuiteReportBlocks, EscapingAndFigures) {
    EXPECT_EQ(MarkdownCell("a|b|"), "a\\|b\\|");
    EXPECT_EQ(MarkdownTable({"name", "n"}, {{"x|y", "1"}}, "l"),
              "| name | n |\n|---|---:|\n| x\\|y | 1 |\n");
    EXPECT_EQ(Escaped("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
    EXPECT_EQ(HtmlTable({"a", "b", "c"}, {{"1", "(2)", "w"}, {"x", "spans"}}, "lr"),
              "<table>\n<tr><th>a</th><th>b</th><th>c</th></tr>\n"
              "<tr><td>1</td><td class=\"n\">(2)</td><td>w</td></tr>\n"
              "<tr><td>x</td><td colspan=\"2\">spans</td></tr>\n</table>\n");
    // A figure in a left-aligned column stays left; the table's class where given.
    EXPECT_EQ(HtmlTable({"a", "b"}, {{"1", "2"}}, "rl", "doc"),
              "<table class=\"doc\">\n<tr><th>a</th><th>b</th></tr>\n"
              "<tr><td class=\"n\">1</td><td>2</td></tr>\n</table>\n");
    // UTF-8 stays as it is: a label in any script reads the same in a spreadsheet.
    EXPECT_EQ(CsvLine({"plain", "a,b", "say \"hi\"", "K6\xe2\x80\x93" "2", "\xe5\x8f\xb0,\xe6\x89\x80"}),
              "plain,\"a,b\",\"say \"\"hi\"\"\",K6\xe2\x80\x93" "2,\"\xe5\x8f\xb0,\xe6\x89\x80\"\r\n");
    EXPECT_EQ(CsvFigure(0), "");
    EXPECT_EQ(CsvFigure(1.0 / 3), "0.333333333");
    EXPECT_EQ(FigureText(0, "%.3f", "-"), "-");
    EXPECT_EQ(FigureText(2.5, "%.3f", "-"), "2.500");
}

// Text from outside: every control character and every byte outside valid UTF-8 shows as
// an escape; valid characters stay; a field is cut at its bound, counted in characters.
TEST(SuiteReportBlocks, OutsideTextIsShownNeverObeyed) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"AMD-K6(tm) 3D", "AMD-K6(tm) 3D"},
        {"K6\xe2\x80\x93" "2 \xc3\xa9 \xf0\x9f\x98\x80", "K6\xe2\x80\x93" "2 \xc3\xa9 \xf0\x9f\x98\x80"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[2J\t\r\n\x7f", "\\x1b[2J\\x09\\x0d\\x0a\\x7f"},
        {"\xc2\x85\xc2\x9f\xc2\xa0", "\\u0085\\u009f\xc2\xa0"},         // C1, then a no-break space
        {"\xe2\x80\xa8\xe2\x80\xae\xe2\x81\xa6", "\\u2028\\u202e\\u2066"},  // line end, bidi
        {"\x80\xbf\xfe\xff", "\\x80\\xbf\\xfe\\xff"},                 // stray bytes
        {"\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},         // overlong forms
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                         // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},                 // past U+10FFFF
        {"ok\xe2\x80", "ok\\xe2\\x80"},                               // cut short at the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownText(c.text), c.shown) << c.text;
        EXPECT_EQ(ShownText(c.shown), c.shown) << "shown twice: " << c.text;
    }
    const std::string e = "\xc3\xa9";
    std::string hundred, cut;
    for (int i = 0; i < 100; ++i) hundred += e;
    for (int i = 0; i < 97; ++i) cut += e;
    EXPECT_EQ(ShownField(hundred), hundred);
    EXPECT_EQ(ShownField(hundred + "x"), cut + "...");
    EXPECT_EQ(ShownField(ShownField(hundred + "x")), cut + "...");
    // An escape counts as the characters it shows.
    std::string escapes;
    for (int i = 0; i < 24; ++i) escapes += "\\x1b";
    EXPECT_EQ(ShownField(std::string(30, '\x1b')), escapes + "\\...");
    EXPECT_EQ(ConsoleText("a\x1b\nb\r\n"), "a\\x1b\nb\\x0d\n");
}

// Each medium escapes for itself: Markdown cells stay one cell of text, CSV cells never
// start a formula but numbers stay numbers.
TEST(SuiteReportBlocks, MarkdownAndCsvKeepOutsideTextInert) {
    EXPECT_EQ(MarkdownCell("<b>&</b> | `x` [l](u) \\| a\nb"),
              "&lt;b&gt;&amp;&lt;/b&gt; \\| \\`x\\` \\[l\\](u) \\\\\\| a\\\\x0ab");
    const struct {
        const char* text;
        const char* field;
    } csv[] = {
        {"=1+1", "'=1+1"},     {"+1+1", "'+1+1"},      {"-1+1", "'-1+1"},
        {"@SUM(A1)", "'@SUM(A1)"}, {"\t=1", "\\x09=1"}, {"\r=1", "\\x0d=1"},
        {"-1.5", "-1.5"},      {"+2e-3", "+2e-3"},     {"-", "'-"},
        {"-.", "'-."},         {"1e", "1e"},           {"=a,b", "\"'=a,b\""},
        {"a=1", "a=1"},        {"K6\x1b", "K6\\x1b"}, {"multi\nline", "multi\\x0aline"},
    };
    for (const auto& c : csv) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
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
