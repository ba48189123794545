// The report's parts and their three renderers.
#include "document.h"

#include <algorithm>
#include <utility>

#include "system.h"
#include "unicode_text.h"

static void AddPart(Document* doc, PartKind kind, Reach reach, const std::vector<std::string>& lines) {
    DocPart part;
    part.kind = kind;
    part.reach = reach;
    part.lines = lines;
    doc->parts.push_back(std::move(part));
}

void AddHeading(Document* doc, const std::string& heading, Reach reach) {
    AddPart(doc, kPartHeading, reach, {heading});
}

void AddLines(Document* doc, const std::vector<std::string>& lines, Reach reach) {
    if (!lines.empty()) AddPart(doc, kPartLines, reach, lines);
}

void AddList(Document* doc, const std::vector<std::string>& items, Reach reach) {
    if (!items.empty()) AddPart(doc, kPartList, reach, items);
}

void AddTable(Document* doc, DocTable table, Reach reach) {
    DocPart part;
    part.kind = kPartTable;
    part.reach = reach;
    part.table = std::move(table);
    doc->parts.push_back(std::move(part));
}

void AddHtml(Document* doc, const std::string& html) {
    if (!html.empty()) AddPart(doc, kPartHtml, kInFiles, {html});
}

// ---- Console ----

namespace {

std::string Spaces(size_t n) { return std::string(n, ' '); }

// `text` wrapped into lines of at most `width` columns after `start` columns already used
// on the first line; the lines after it are indented by `start`.
std::string WrappedFrom(const std::string& text, size_t start, size_t width) {
    const size_t room = width > start + 20 ? width - start : 20;
    std::string wrapped = Wrapped(text, room);
    std::string out;
    size_t at = 0;
    bool first = true;
    while (at < wrapped.size()) {
        const size_t end = wrapped.find('\n', at);
        out += (first ? "" : Spaces(start)) + wrapped.substr(at, end - at) + "\n";
        first = false;
        at = end + 1;
    }
    return out;
}

// The table's columns two spaces apart, each as wide as its widest cell; a row shorter than
// the columns takes no part in the widths after its first cell. Within `width` (0: no
// limit) the last cell of a row, or the text that spans the rest, wraps under itself.
std::string ConsoleTable(const DocTable& table, bool wide, size_t width) {
    std::vector<size_t> shown;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (wide || table.columns[i].reach == kEverywhere) shown.push_back(i);
    }
    Rows rows = {{}};
    for (size_t i : shown) rows[0].push_back(table.columns[i].header);
    for (const auto& row : table.rows) {
        std::vector<std::string> cells;
        if (row.size() < table.columns.size()) {
            cells = row;  // a name and the text that spans the rest
        } else {
            for (size_t i : shown) cells.push_back(row[i]);
        }
        rows.push_back(cells);
    }
    std::vector<size_t> column_width(shown.size());
    for (const auto& row : rows) {
        const size_t counted = row.size() == shown.size() ? row.size() : std::min<size_t>(1, row.size());
        for (size_t i = 0; i < counted; ++i)
            column_width[i] = std::max(column_width[i], DisplayWidth(row[i]));
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        size_t used = 0;
        for (size_t i = 0; i < row.size(); ++i) {
            const bool full = row.size() == shown.size();
            const bool last = i + 1 == row.size();
            if (i > 0) {
                line += "  ";
                used += 2;
            }
            const size_t w = DisplayWidth(row[i]);
            const size_t pad = full || i == 0 ? column_width[i] - std::min(column_width[i], w) : 0;
            const char align = full ? table.columns[shown[i]].align : 'l';
            if (last && width > 0 && used + w > width) {
                // The last cell wraps under itself.
                line += WrappedFrom(row[i], used, width);
                used = 0;
                break;
            }
            line += align == 'l' ? row[i] + Spaces(pad) : Spaces(pad) + row[i];
            used += pad + w;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (line.empty() || line.back() != '\n') line += "\n";
        out += line;
    }
    return out;
}

}  // namespace

// One line within kConsoleWidth columns: as it is when it fits, else wrapped at spaces with
// its own indent kept and its continuation indented `more` columns further.
static std::string ConsoleLine(const std::string& line, size_t more) {
    if (DisplayWidth(line) <= kConsoleWidth) return line + "\n";
    const size_t own = line.find_first_not_of(' ');
    const size_t indent = own == std::string::npos ? 0 : own;
    return Wrapped(line, kConsoleWidth, indent + more, std::string(indent, ' '));
}

std::string ConsoleLines(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out += ConsoleLine(text.substr(start, end - start), 4);
        start = end + 1;
    }
    return out;
}

std::string ConsoleDocument(const Document& doc, bool wide) {
    const size_t width = wide ? 0 : kConsoleWidth;
    std::string out;
    bool first = true;
    PartKind previous = kPartLines;
    for (const DocPart& part : doc.parts) {
        if (part.kind == kPartHtml || (wide ? part.reach == kOnConsole : part.reach == kInFiles)) continue;
        switch (part.kind) {
            case kPartHeading:
                out += (first ? "" : "\n") + (wide ? part.lines[0] + "\n" : ConsoleLine(part.lines[0], 2));
                break;
            case kPartLines:
                for (const std::string& line : part.lines) out += wide ? line + "\n" : ConsoleLine(line, 2);
                break;
            case kPartList:
                for (const std::string& item : part.lines)
                    out += wide ? "  " + item + "\n" : ConsoleLine("  " + item, 2);
                break;
            case kPartTable:
                out += (first || previous == kPartHeading ? "" : "\n") + ConsoleTable(part.table, wide, width);
                break;
            case kPartHtml:
                break;
        }
        first = false;
        previous = part.kind;
    }
    return ConsoleText(out);
}

// ---- BBCode ----

// Text as BBCode shows it literally: no bracket that could open or close a tag.
static std::string BBCodeText(const std::string& text) {
    std::string out = ConsoleText(text);
    for (char& c : out) {
        if (c == '[') c = '(';
        if (c == ']') c = ')';
    }
    return out;
}

std::string BBCodeDocument(const Document& doc) {
    // The post, part by part; a part that would pass the limit ends the post with a line
    // that says so, so that every tag opened is closed.
    const std::string cut = "(cut here: a post holds at most 60,000 characters; the files hold everything)\n";
    std::string out;
    for (const DocPart& part : doc.parts) {
        if (part.kind == kPartHtml || part.reach == kInFiles) continue;
        std::string text;
        switch (part.kind) {
            case kPartHeading:
                text = "\n[b]" + BBCodeText(part.lines[0]) + "[/b]\n";
                break;
            case kPartLines:
                for (const std::string& line : part.lines) text += BBCodeText(line) + "\n";
                break;
            case kPartList:
                text = "[list]\n";
                for (const std::string& item : part.lines) text += "[*]" + BBCodeText(item) + "\n";
                text += "[/list]\n";
                break;
            case kPartTable:
                text = "[code]" + BBCodeText(ConsoleTable(part.table, false, kConsoleWidth)) + "[/code]\n";
                break;
            case kPartHtml:
                break;
        }
        if (out.empty() && part.kind == kPartLines && !text.empty())  // the title line in bold
            text = "[b]" + text.substr(0, text.find('\n')) + "[/b]" + text.substr(text.find('\n'));
        if (out.size() + text.size() + cut.size() > kBBCodeLimit) return out + cut;
        out += text;
    }
    return out;
}

// ---- Markdown ----

std::string MarkdownDocument(const Document& doc) {
    // Room for the whole text at once (cells, their bars and spaces, a tenth more for
    // escapes): a merge's tables run to megabytes, and a growing text would be copied.
    size_t size = 0;
    for (const DocPart& part : doc.parts) {
        for (const std::string& line : part.lines) size += line.size() + 4;
        for (const auto& row : part.table.rows) {
            for (const std::string& cell : row) size += cell.size() + 3;
            size += 2;
        }
    }
    std::string out;
    out.reserve(size + size / 10);
    for (const DocPart& part : doc.parts) {
        if (part.reach == kOnConsole || part.kind == kPartHtml) continue;
        switch (part.kind) {
            case kPartHtml:
                break;
            case kPartHeading:
                out += "\n### " + MarkdownCell(part.lines[0]) + "\n\n";
                break;
            case kPartLines:
                for (size_t i = 0; i < part.lines.size(); ++i)
                    out += MarkdownCell(part.lines[i]) + (i + 1 < part.lines.size() ? "  \n" : "\n");
                out += "\n";
                break;
            case kPartList:
                for (const std::string& item : part.lines) out += "- " + MarkdownCell(item) + "\n";
                out += "\n";
                break;
            case kPartTable: {
                std::vector<std::string> header;
                std::string align;
                for (const DocColumn& c : part.table.columns) {
                    header.push_back(c.header);
                    align += c.align;
                }
                // Rows shorter than the header are padded in a copy; the rest are used as
                // they are (a merge's tables hold a row per machine).
                bool short_rows = false;
                for (const auto& row : part.table.rows) short_rows = short_rows || row.size() < header.size();
                Rows padded;
                if (short_rows) {
                    padded = part.table.rows;
                    for (auto& row : padded) row.resize(header.size());
                }
                AppendMarkdownTable(header, short_rows ? padded : part.table.rows, align, &out);
                out += "\n";
                break;
            }
        }
    }
    return out;
}

// ---- HTML ----

std::string HtmlDocument(const Document& doc) {
    std::string out;
    for (const DocPart& part : doc.parts) {
        if (part.reach == kOnConsole) continue;
        switch (part.kind) {
            case kPartHeading:
                out += "<h3>" + Escaped(part.lines[0]) + "</h3>\n";
                break;
            case kPartLines: {
                out += "<p>";
                for (size_t i = 0; i < part.lines.size(); ++i)
                    out += (i ? "<br>\n" : "") + Escaped(part.lines[i]);
                out += "</p>\n";
                break;
            }
            case kPartList:
                out += "<ul>\n";
                for (const std::string& item : part.lines) out += "<li>" + Escaped(item) + "</li>\n";
                out += "</ul>\n";
                break;
            case kPartTable: {
                std::vector<std::string> header;
                std::string align;
                for (const DocColumn& c : part.table.columns) {
                    header.push_back(c.header);
                    align += c.align;
                }
                // A table wider than the window scrolls on its own; the page never does.
                out += "<div class=\"scroll" + (part.table.html_class.empty() ? "" : " " + part.table.html_class) +
                       "\">" + HtmlTable(header, part.table.rows, align, "doc") + "</div>\n";
                break;
            }
            case kPartHtml: {
                out += part.lines[0];
                break;
            }
        }
    }
    return out;
}
