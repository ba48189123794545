// The building blocks of the outputs for people and spreadsheets.
#include "report_blocks.h"

#include <algorithm>
#include <cstdint>

#include "system.h"
#include "unicode_text.h"

static bool IsPrintableAscii(const std::string& text) {
    for (const char c : text) {
        if (c < 0x20 || c >= 0x7F) return false;
    }
    return true;
}

std::string ShownText(const std::string& text) {
    // Printable ASCII, the usual case, is shown as it is.
    if (IsPrintableAscii(text)) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint32_t ch = 0;
        const size_t length = Utf8Sequence(text, at, &ch);
        if (length == 0 || (length == 1 && IsControlCharacter(ch))) {
            out += Format("\\x%02x", static_cast<unsigned char>(text[at]));
            ++at;
        } else if (IsControlCharacter(ch)) {
            out += Format("\\u%04x", static_cast<unsigned>(ch));
            at += length;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

std::string ShownField(const std::string& text) {
    // Printable ASCII short enough, the usual case, is shown as it is.
    if (text.size() <= kShownFieldLimit && IsPrintableAscii(text)) return text;
    const std::string shown = ShownText(text);
    // Characters are counted by their first bytes (the text is valid UTF-8 now).
    const char* const mark = "...";
    const size_t keep = kShownFieldLimit - 3;
    size_t characters = 0, cut = shown.size();
    for (size_t i = 0; i < shown.size(); ++i) {
        if ((static_cast<unsigned char>(shown[i]) & 0xC0) == 0x80) continue;
        if (characters == keep) cut = i;
        if (++characters > kShownFieldLimit) return shown.substr(0, cut) + mark;
    }
    return shown;
}

std::string ConsoleText(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out += ShownText(text.substr(start, end - start));
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

std::string AlignedColumns(const Rows& rows, const std::string& align) {
    size_t columns = 0;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    std::vector<size_t> width(columns, 0);
    for (const auto& row : rows) {
        const size_t counted = row.size() == columns ? columns : std::min<size_t>(1, row.size());
        for (size_t i = 0; i < counted; ++i) width[i] = std::max(width[i], DisplayWidth(row[i]));
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            const bool padded = row.size() == columns || i == 0;
            const std::string pad(padded ? width[i] - DisplayWidth(row[i]) : 0, ' ');
            if (i > 0) line += "  ";
            const bool left = i < align.size() && align[i] == 'l';
            line += left ? row[i] + pad : pad + row[i];
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

// The length in bytes of the character at text[at]: its UTF-8 sequence, or one byte
// where none starts.
static size_t CharacterLength(const std::string& text, size_t at, uint32_t* ch) {
    const size_t n = Utf8Sequence(text, at, ch);
    if (n > 0) return n;
    *ch = static_cast<unsigned char>(text[at]);
    return 1;
}

// The first bytes of `word` that fill at most `room` columns (at least one character, so
// that wrapping always moves on); a combining mark stays with the character before it.
static size_t FittingPrefix(const std::string& word, size_t room) {
    size_t at = 0, columns = 0;
    while (at < word.size()) {
        uint32_t ch = 0;
        const size_t n = CharacterLength(word, at, &ch);
        const size_t w = static_cast<size_t>(CharacterWidth(ch));
        if (at > 0 && w > 0 && columns + w > room) break;
        columns += w;
        at += n;
    }
    return at;
}

static bool HasWideCharacter(const std::string& word) {
    for (size_t at = 0; at < word.size();) {
        uint32_t ch = 0;
        at += CharacterLength(word, at, &ch);
        if (CharacterWidth(ch) == 2) return true;
    }
    return false;
}

std::string Wrapped(const std::string& text, size_t width, size_t indent, const std::string& prefix) {
    std::string out, line = prefix;
    bool has_word = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        // A number and its " %" stay on one line, with what follows the sign ("0.5 %.").
        if (start < text.size() && text[start] == '%') {
            size_t after = text.find(' ', start);
            if (after == std::string::npos) after = text.size();
            word += " " + text.substr(start, after - start);
            start = after + 1;
        }
        // Text without spaces (Japanese, Chinese) breaks between its wide characters, and a
        // word wider than a whole line breaks where the line ends; other words move whole.
        const bool breakable = HasWideCharacter(word) || indent + DisplayWidth(word) > width;
        while (breakable && DisplayWidth(line) + (has_word ? 1 : 0) + DisplayWidth(word) > width) {
            const size_t used = DisplayWidth(line) + (has_word ? 1 : 0);
            const size_t cut = used < width ? FittingPrefix(word, width - used) : 0;
            if (cut > 0 && cut < word.size() && DisplayWidth(word.substr(0, cut)) <= width - used) {
                line += (has_word ? " " : "") + word.substr(0, cut);
                word.erase(0, cut);
            } else if (!has_word) {
                break;  // not one character fits on a fresh line: the word stays whole
            }
            out += line + "\n";
            line = std::string(indent, ' ');
            has_word = false;
        }
        if (has_word && DisplayWidth(line) + 1 + DisplayWidth(word) > width) {
            out += line + "\n";
            line = std::string(indent, ' ');
            has_word = false;
        }
        line += (has_word ? " " : "") + word;
        has_word = true;
    }
    return out + line + "\n";
}

// Which bytes a Markdown cell and an HTML text hold as they are: printable ASCII, but for
// those each escapes.
enum : unsigned char { kPlainInMarkdown = 1, kPlainInHtml = 2 };
struct PlainBytes {
    unsigned char of[256];
    constexpr PlainBytes() : of() {
        for (int b = 0x20; b < 0x7F; ++b) {
            const bool markdown = b != '&' && b != '<' && b != '>' && b != '\\' && b != '|' && b != '`' &&
                                  b != '[' && b != ']';
            const bool html = b != '&' && b != '<' && b != '>' && b != '"';
            of[b] = static_cast<unsigned char>((markdown ? kPlainInMarkdown : 0) | (html ? kPlainInHtml : 0));
        }
    }
};
constexpr PlainBytes kPlainBytes{};

// Whether every byte of `text` is plain in the sense of `kind`.
static bool AllPlain(const std::string& text, unsigned char kind) {
    for (const char c : text) {
        if (!(kPlainBytes.of[static_cast<unsigned char>(c)] & kind)) return false;
    }
    return true;
}

// Appends `text` to `out` as a Markdown cell (MarkdownCell). Text with nothing to escape,
// the usual case, is appended as it is.
static void AppendMarkdownCell(const std::string& text, std::string* out) {
    if (AllPlain(text, kPlainInMarkdown)) {
        *out += text;
        return;
    }
    for (char c : ShownText(text)) {
        switch (c) {
            case '&': *out += "&amp;"; break;
            case '<': *out += "&lt;"; break;
            case '>': *out += "&gt;"; break;
            case '\\': case '|': case '`': case '[': case ']':
                *out += '\\';
                *out += c;
                break;
            default: *out += c;
        }
    }
}

std::string MarkdownCell(const std::string& text) {
    std::string out;
    AppendMarkdownCell(text, &out);
    return out;
}

// The rows of a table made by `row` (each appending rows[i]'s text), appended to *out: a
// table of many rows (a merge's, one per result) in parts of consecutive rows, made on
// every processor (ForEachIndex) and joined in order.
constexpr size_t kRowsPerPart = 500;
template <typename MakeRow>
static void AppendRows(const Rows& rows, const MakeRow& row, std::string* out) {
    if (rows.size() <= kRowsPerPart) {
        for (size_t i = 0; i < rows.size(); ++i) row(i, out);
        return;
    }
    std::vector<std::string> parts((rows.size() + kRowsPerPart - 1) / kRowsPerPart);
    ForEachIndexOf(parts.size(), [&rows, &row, &parts](size_t part) {
        const size_t end = std::min(rows.size(), (part + 1) * kRowsPerPart);
        for (size_t i = part * kRowsPerPart; i < end; ++i) row(i, &parts[part]);
    });
    size_t size = out->size();
    for (const std::string& part : parts) size += part.size();
    out->reserve(size);
    for (std::string& part : parts) {
        *out += part;
        std::string().swap(part);
    }
}

void AppendMarkdownTable(const std::vector<std::string>& header, const Rows& rows, const std::string& align,
                         std::string* out) {
    *out += "|";
    for (const std::string& h : header) *out += " " + MarkdownCell(h) + " |";
    *out += "\n|";
    for (size_t i = 0; i < header.size(); ++i)
        *out += i < align.size() && align[i] == 'l' ? "---|" : "---:|";
    *out += "\n";
    AppendRows(rows, [&rows](size_t i, std::string* text) {
        *text += "|";
        for (const std::string& cell : rows[i]) {
            *text += ' ';
            AppendMarkdownCell(cell, text);
            *text += " |";
        }
        *text += "\n";
    }, out);
}

std::string MarkdownTable(const std::vector<std::string>& header, const Rows& rows,
                          const std::string& align) {
    std::string out;
    AppendMarkdownTable(header, rows, align, &out);
    return out;
}

// Escaped(text) appended to *out; text with nothing to escape, the usual case, as it is.
static void AppendEscaped(const std::string& text, std::string* out) {
    if (AllPlain(text, kPlainInHtml)) {
        *out += text;
        return;
    }
    for (char ch : ShownText(text)) {
        switch (ch) {
            case '&': *out += "&amp;"; break;
            case '<': *out += "&lt;"; break;
            case '>': *out += "&gt;"; break;
            case '"': *out += "&quot;"; break;
            default: *out += ch;
        }
    }
}

std::string Escaped(const std::string& text) {
    std::string out;
    AppendEscaped(text, &out);
    return out;
}

std::string HtmlTable(const std::vector<std::string>& header, const Rows& rows, const std::string& align,
                      const std::string& table_class) {
    std::string out = table_class.empty() ? "<table>\n<tr>" : "<table class=\"" + table_class + "\">\n<tr>";
    for (const std::string& h : header) out += "<th>" + Escaped(h) + "</th>";
    out += "</tr>\n";
    AppendRows(rows, [&header, &rows, &align](size_t r, std::string* text) {
        const std::vector<std::string>& row = rows[r];
        *text += "<tr>";
        // An unavailable program's reason spans the figures.
        const size_t span = header.size() - std::min(header.size(), row.size()) + 1;
        for (size_t i = 0; i < row.size(); ++i) {
            // Figures right-aligned in a right-aligned column, names and words left-aligned.
            const bool right = i >= align.size() || align[i] == 'r';
            const bool figure = right && !row[i].empty() &&
                                ((row[i][0] >= '0' && row[i][0] <= '9') || row[i][0] == '(');
            if (span > 1 && i + 1 == row.size())
                *text += Format("<td colspan=\"%d\">", static_cast<int>(span));
            else
                *text += figure ? "<td class=\"n\">" : "<td>";
            AppendEscaped(row[i], text);
            *text += "</td>";
        }
        *text += "</tr>\n";
    }, &out);
    return out + "</table>\n";
}

std::string HtmlPageStart(const std::string& title, const std::string& style) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
           "<title>" + Escaped(title) + "</title>\n"
           "<style>\n"
           "body { font-family: sans-serif; margin: 1.5em; color: #222; }\n"
           "table { border-collapse: collapse; margin: 0.5em 0; }\n"
           "th, td { border: 1px solid #bbb; padding: 0.2em 0.6em; }\n"
           "th { background: #eee; } td.n { text-align: right; font-variant-numeric: tabular-nums; }\n" +
           style + "</style>\n</head>\n<body>\n<h1>" + Escaped(title) + "</h1>\n";
}

std::string HtmlPageEnd() { return "</body>\n</html>\n"; }

// A decimal number as a spreadsheet reads one: a sign, digits with a point, an exponent.
static bool IsPlainNumber(const std::string& text) {
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == start) return false;
    }
    return i == text.size();
}

// Whether CsvField leaves `text` as it is: printable ASCII without a comma or a quote,
// not starting a formula. Most fields are (numbers, names), and a merge writes millions.
static bool IsPlainCsvField(const std::string& text) {
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')) return false;
    for (const char c : text) {
        if (c < 0x20 || c >= 0x7F || c == ',' || c == '"') return false;
    }
    return true;
}

std::string CsvField(const std::string& text) {
    if (IsPlainCsvField(text)) return text;
    std::string field = ShownText(text);
    // UTF-8 as it came, every control byte already escaped: a label in any script stays.
    const bool quote = field.find_first_of(",\"") != std::string::npos;
    if (field.find('"') != std::string::npos) {
        std::string doubled;
        for (const char c : field) {
            if (c == '"') doubled += '"';
            doubled += c;
        }
        field = doubled;
    }
    // Whatever starts a formula in a spreadsheet: the apostrophe keeps the cell text.
    static const char kFormulaStart[] = "=+-@\t\r";
    if (!field.empty() && std::string(kFormulaStart).find(field[0]) != std::string::npos &&
        !IsPlainNumber(field))
        field = "'" + field;
    return quote ? "\"" + field + "\"" : field;
}

// Without a copy where the field needs no quoting.
void AppendCsvField(const std::string& text, std::string* out) {
    if (IsPlainCsvField(text))
        *out += text;
    else
        *out += CsvField(text);
}

void AppendCsvFields(const std::vector<std::string>& fields, std::string* out) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) *out += ',';
        AppendCsvField(fields[i], out);
    }
}

std::string CsvLine(const std::vector<std::string>& fields) {
    std::string line;
    size_t size = 2;
    for (const std::string& field : fields) size += field.size() + 1;
    line.reserve(size);
    AppendCsvFields(fields, &line);
    line += "\r\n";
    return line;
}


std::string CsvFigure(double value) { return value > 0 ? FormatNumber("%.9g", value) : std::string(); }

std::string FigureText(double value, const char* format, const char* none) {
    return value > 0 ? FormatNumber(format, value) : std::string(none);
}
