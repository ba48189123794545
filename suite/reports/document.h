// A report as a command builds it once from its results: headings, lines of text, lists
// and tables. The renderers give it each output's syntax: the console (79 columns, or the
// wide view), Markdown and HTML. What people read is decided here once, so that the
// outputs cannot drift apart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report_blocks.h"

// A console line holds at most this many columns: the MS-DOS prompt and a Linux text console
// are 80 wide, and a line that fills all 80 makes the Windows console add a blank line.
constexpr size_t kConsoleWidth = 79;

// Where a part of the report shows.
enum Reach {
    kEverywhere,  // the console, Markdown and HTML
    kInFiles,     // Markdown and HTML, and the console's wide view (--wide)
    kOnConsole,   // the console at 79 columns alone (what points to the rest)
};

// A column of a table: its header, its alignment ('l' left, 'r' right) and where it shows.
struct DocColumn {
    std::string header;
    char align = 'r';
    Reach reach = kEverywhere;
};

// A table. A row shorter than the columns holds its first cell and then one text that
// spans the rest (an unavailable program's reason).
struct DocTable {
    std::vector<DocColumn> columns;
    Rows rows;
    std::string html_class;  // the HTML block's class besides "scroll", for a page's style
};

enum PartKind { kPartHeading, kPartLines, kPartList, kPartTable, kPartHtml };
struct DocPart {
    PartKind kind = kPartLines;
    Reach reach = kEverywhere;
    std::vector<std::string> lines;  // the heading, the lines of text, the list's items, or HTML
    DocTable table;
};

struct Document {
    std::vector<DocPart> parts;
};

void AddHeading(Document* doc, const std::string& heading, Reach reach = kEverywhere);
void AddLines(Document* doc, const std::vector<std::string>& lines, Reach reach = kEverywhere);
void AddList(Document* doc, const std::vector<std::string>& items, Reach reach = kEverywhere);
// The table is moved into the document: a merge's tables hold a row per machine.
void AddTable(Document* doc, DocTable table, Reach reach = kEverywhere);
// Made HTML that the HTML page alone shows (a chart); nothing when empty.
void AddHtml(Document* doc, const std::string& html);

// Console text with every line wrapped at kConsoleWidth columns, its continuation indented
// by four spaces more than the line's own indent: the messages and progress lines.
std::string ConsoleLines(const std::string& text);

// The console: at kConsoleWidth columns, the parts and columns for everywhere, every line
// of text wrapped; or `wide`, everything, unwrapped. Through ConsoleText: no control byte
// but its line ends.
std::string ConsoleDocument(const Document& doc, bool wide);
// A forum post in BBCode as phpBB shows it: what the console shows at kConsoleWidth
// columns, with only the standard tags ([b], [code], [list]); tables in [code], where they
// line up. Square brackets in the text show as parentheses (BBCode has no escape for
// them), and the post stays within phpBB's default limit of kBBCodeLimit characters.
constexpr size_t kBBCodeLimit = 60000;
std::string BBCodeDocument(const Document& doc);
// Markdown: every part, headings as "###", lines as paragraphs, lists, tables.
std::string MarkdownDocument(const Document& doc);
// The HTML of every part, for a page's body: headings as <h3>, lines as paragraphs, lists,
// tables (cells that start with a digit or '(' right-aligned in right-aligned columns),
// each table of class "doc" in a block of class "scroll" (kDocumentStyle).
constexpr const char* kDocumentStyle =
    ".scroll { overflow-x: auto; max-width: 100%; } table.doc { font-size: 0.85em; }\n"
    "table.doc td.n, table.doc td:first-child { white-space: nowrap; }\n";
std::string HtmlDocument(const Document& doc);
