// The building blocks every output for people and spreadsheets is made of, for a run and
// for merge alike: aligned console columns and wrapped notes, Markdown and HTML tables
// with their escaping, the HTML page's head and style, CSV fields, and the number formats.
#pragma once

#include <string>
#include <vector>

typedef std::vector<std::vector<std::string>> Rows;

// ---- Text from outside the program ----
// A label, a processor's or a system's name, a file name: text read from a result file or
// reported by the machine is shown, never obeyed. The model and the JSON keep it as it
// came; every output passes it through these on its way out.

// The longest field shown, in characters; a longer one ends in "...".
constexpr size_t kShownFieldLimit = 100;
// The text with every control character (C0, DEL, C1, line and paragraph separators,
// bidirectional overrides) and every byte that is not part of valid UTF-8 replaced by a
// visible escape: "\x1b" for a byte, "\u202e" for a character. The result is valid UTF-8
// without control characters; applied twice it changes nothing more.
std::string ShownText(const std::string& text);
// ShownText, cut to kShownFieldLimit characters with "..." at the end.
std::string ShownField(const std::string& text);
// Console and plain text: each line through ShownText, the line ends kept. The last step
// of every console output, so that no control byte but its own line ends reaches the
// terminal.
std::string ConsoleText(const std::string& text);

// ---- Console ----

// Columns two spaces apart, aligned by `align`: one letter per column, 'l' left or 'r'
// right; columns past its end are right-aligned. Widths are the columns a terminal draws
// (DisplayWidth: a Japanese label's characters take two, combining accents none). A row shorter than the longest one (a
// program with its reason instead of figures) takes no part in the widths after its first
// cell, and its later cells are not padded. Trailing spaces are cut.
std::string AlignedColumns(const Rows& rows, const std::string& align);
// Wraps a note at `width` terminal columns after `prefix`; lines after the first are
// indented. A number and its " %" stay on one line.
std::string Wrapped(const std::string& text, size_t width, size_t indent = 0,
                    const std::string& prefix = "");

// ---- Markdown ----

// Text that stays text and, in a table, in its cell: through ShownText (so no line
// break), then \\ | ` [ ] as backslash escapes and & < > as entities: no markup, no link,
// no code span, no raw HTML.
std::string MarkdownCell(const std::string& text);
// A table, each column aligned by `align` ('l' left, 'r' right; past its end: right).
std::string MarkdownTable(const std::vector<std::string>& header, const Rows& rows,
                          const std::string& align);
// The same table appended to *out: a merge's tables run to megabytes.
void AppendMarkdownTable(const std::vector<std::string>& header, const Rows& rows, const std::string& align,
                         std::string* out);

// ---- HTML ----

// Text made safe for HTML: through ShownText, then & < > " as entities (attributes are
// always in double quotes).
std::string Escaped(const std::string& text);
// A table, each column aligned by `align` ('l' left, 'r' right; past its end: right): in a
// right-aligned column a cell that starts with a digit or '(' is a figure, right-aligned.
// A row shorter than the header spans its last cell to the end. `table_class`, where
// given, is the table's class.
std::string HtmlTable(const std::vector<std::string>& header, const Rows& rows, const std::string& align,
                      const std::string& table_class = "");
// The page up to and including its heading: styles inline, no script, the character set
// in the form Internet Explorer 5 reads; titled `title`, with the style every page shares and then `style`.
std::string HtmlPageStart(const std::string& title, const std::string& style);
std::string HtmlPageEnd();

// ---- CSV: RFC 4180 quoting, CR LF line ends, UTF-8 ----

// The text through ShownText (valid UTF-8, control characters escaped), quoted where it
// holds a comma or a quote. A text that a spreadsheet would take for a formula (it begins with = + - @,
// a tab or a carriage return, and is not a plain number) gets a leading apostrophe, which
// a spreadsheet shows as text.
std::string CsvField(const std::string& text);
std::string CsvLine(const std::vector<std::string>& fields);
// The fields of a CSV line, as CsvLine joins them, appended to *out without the line end.
void AppendCsvFields(const std::vector<std::string>& fields, std::string* out);
// One field, CsvField(text), appended to *out.
void AppendCsvField(const std::string& text, std::string* out);
// A figure with nine significant digits, as in the JSON; "" where there is none.
std::string CsvFigure(double value);

// ---- Numbers ----

// The value in `format`, or `none` where it does not exist (0 or less).
std::string FigureText(double value, const char* format, const char* none);
