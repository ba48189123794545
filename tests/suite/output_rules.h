// The rules every output keeps for text that comes from outside the program, checked
// without the suite's own functions: by the unit tests on hostile result files and by the
// result file fuzz target on any input. Each check returns "" or the rule the text breaks,
// with the piece that breaks it.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// Valid UTF-8 with no control character (C0 but the line end, DEL, C1, line and paragraph
// separators, bidirectional overrides).
inline bool PlainText(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '\n' || (b >= 0x20 && b < 0x7F)) {
            ++i;
            continue;
        }
        size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        uint32_t ch = b & (0x7Fu >> n);
        for (size_t k = 1; k < n; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            ch = ch << 6 | (c & 0x3Fu);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ch < least[n] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
        if (ch <= 0x9F || ch == 0x2028 || ch == 0x2029 || (ch >= 0x202A && ch <= 0x202E) ||
            (ch >= 0x2066 && ch <= 0x2069))
            return false;
        i += n;
    }
    return true;
}

inline std::string CheckConsole(const std::string& text) {
    if (!PlainText(text)) return std::string("console: control byte or invalid UTF-8\n") + text;
    return "";
}

// No '<' at all (nothing the suite writes in Markdown needs one), and each table's rows
// have as many unescaped '|' as its header.
inline std::string CheckMarkdown(const std::string& text) {
    if (!PlainText(text)) return std::string("Markdown: control byte or invalid UTF-8\n") + text;
    if (text.find('<') != std::string::npos) return std::string("Markdown: raw '<'\n") + text;
    size_t start = 0;
    int header_pipes = -1;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] != '|') {
            header_pipes = -1;
            continue;
        }
        int pipes = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\') ++i;
            else if (line[i] == '|') ++pipes;
        }
        if (header_pipes < 0) header_pipes = pipes;
        else if (pipes != header_pipes) return std::string("Markdown: a row with another number of cells\n") + line;
    }
    return "";
}

// Every '<' opens or closes one of the suite's own elements.
inline std::string CheckHtml(const std::string& text) {
    if (!PlainText(text)) return std::string("HTML: control byte or invalid UTF-8\n") + text;
    static const char* const kTags[] = {"!DOCTYPE", "html", "head", "meta", "title", "style",
                                        "body", "h1", "h2", "h3", "p", "br", "table", "tr",
                                        "th", "td", "ul", "li", "div", "img"};
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        size_t i = at + 1;
        if (i < text.size() && text[i] == '/') ++i;
        size_t end = i;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '!'))
            ++end;
        const std::string name = text.substr(i, end - i);
        bool known = false;
        for (const char* tag : kTags) known = known || name == tag;
        const char after = end < text.size() ? text[end] : '\0';
        if (!known || (after != '>' && after != ' ' && after != '/'))
            return std::string("HTML: an element the suite does not write\n") + text.substr(at, 80);
    }
    return "";
}

inline bool PlainNumber(const std::string& s) {
    char* end = nullptr;
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.back())) || s.back() == '.')) return false;
    std::strtod(s.c_str(), &end);
    return *end == '\0' && s.find_first_not_of("+-.0123456789eE") == std::string::npos;
}

// RFC 4180 with CR LF line ends; every cell valid UTF-8 without a control character (no
// line break either); as many fields on each line as in the header; no cell that a
// spreadsheet would run as a formula.
inline std::string CheckCsv(const std::string& text) {
    size_t at = 0, header_fields = 0;
    bool first = true;
    while (at < text.size()) {
        size_t fields = 0;
        for (;;) {
            std::string field;
            if (at < text.size() && text[at] == '"') {
                for (++at;; ++at) {
                    if (at >= text.size()) return std::string("CSV: an unterminated quote\n") + text;
                    if (text[at] == '"') {
                        if (at + 1 < text.size() && text[at + 1] == '"') ++at;
                        else break;
                    }
                    field += text[at];
                }
                ++at;
            } else {
                while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') {
                    if (text[at] == '"') return std::string("CSV: a quote in an unquoted field\n") + text;
                    field += text[at++];
                }
            }
            ++fields;
            if (!PlainText(field) || field.find('\n') != std::string::npos)
                return std::string("CSV: a control byte or invalid UTF-8 in a cell\n") + field;
            if (!field.empty() && std::strchr("=+-@\t\r", field[0]) && !PlainNumber(field))
                return std::string("CSV: a cell that starts a formula\n") + field;
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (text.compare(at, 2, "\r\n") != 0) return std::string("CSV: a line that does not end in CR LF\n") + text;
            at += 2;
            break;
        }
        if (first) header_fields = fields;
        else if (fields != header_fields) return std::string("CSV: a line with another number of fields\n") + text;
        first = false;
    }
    return "";
}

