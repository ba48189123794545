// The saved result that --compare and merge read: each input is written to a file and given
// to LoadBaseline, which reads it with the bounded reader and checks it. Whatever the bytes,
// the call returns "" or a message, and an accepted base is one the comparison can use.
// Then every output of both commands is rendered with the input as the base of --compare
// (its text also standing in for the machine's own) and in a merge with a fixed good
// result, and each output is checked against its rule for text from outside: no control
// byte in console text, one cell per Markdown cell and no '<' in Markdown, no tag in HTML
// but the suite's own, no formula and no byte outside printable ASCII in a CSV cell.
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "comparison.h"
#include "merge.h"
#include "merge_views.h"
#include "reporting.h"
#include "result_file.h"
#include "result_json.h"
#include "run.h"
#include "stats.h"

// The inputs live in files in memory (a disk file would be flushed on every rewrite); the
// reader opens them by name, as it opens any file, through /proc/self/fd.
static int g_file = -1;
static std::string g_path, g_good_path;
static std::vector<std::string> g_programs;
static Report g_run;  // a fixed run on a good machine: the other side of each comparison

static int MemoryFile(const char* name, std::string* path) {
    const int file = memfd_create(name, 0);
    if (file < 0) std::abort();
    *path = "/proc/self/fd/" + std::to_string(file);
    return file;
}

static void Fail(const char* rule, const std::string& output) {
    std::fprintf(stderr, "output breaks its rule: %s\n%s\n", rule, output.c_str());
    std::abort();
}

// ---- The rules, checked without the suite's own functions ----

// Valid UTF-8 with no control character (C0 but the line end, DEL, C1, line and paragraph
// separators, bidirectional overrides).
static bool PlainText(const std::string& text) {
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

static void CheckConsole(const std::string& text) {
    if (!PlainText(text)) Fail("console: control byte or invalid UTF-8", text);
}

// No '<' at all (nothing the suite writes in Markdown needs one), and each table's rows
// have as many unescaped '|' as its header.
static void CheckMarkdown(const std::string& text) {
    if (!PlainText(text)) Fail("Markdown: control byte or invalid UTF-8", text);
    if (text.find('<') != std::string::npos) Fail("Markdown: raw '<'", text);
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
        else if (pipes != header_pipes) Fail("Markdown: a row with another number of cells", line);
    }
}

// Every '<' opens or closes one of the suite's own elements.
static void CheckHtml(const std::string& text) {
    if (!PlainText(text)) Fail("HTML: control byte or invalid UTF-8", text);
    static const char* const kTags[] = {"!DOCTYPE", "html", "head", "meta", "title", "style",
                                        "body", "h1", "h2", "h3", "p", "br", "table", "tr",
                                        "th", "td", "ul", "li", "svg", "rect", "text", "path",
                                        "figure", "img", "figcaption"};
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
            Fail("HTML: an element the suite does not write", text.substr(at, 80));
    }
}

static bool PlainNumber(const std::string& s) {
    char* end = nullptr;
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.back())) || s.back() == '.')) return false;
    std::strtod(s.c_str(), &end);
    return *end == '\0' && s.find_first_not_of("+-.0123456789eE") == std::string::npos;
}

// RFC 4180 with CR LF line ends and printable ASCII; as many fields on each line as in
// the header; no cell that a spreadsheet would run as a formula.
static void CheckCsv(const std::string& text) {
    size_t at = 0, header_fields = 0;
    bool first = true;
    while (at < text.size()) {
        size_t fields = 0;
        for (;;) {
            std::string field;
            if (at < text.size() && text[at] == '"') {
                for (++at;; ++at) {
                    if (at >= text.size()) Fail("CSV: an unterminated quote", text);
                    if (text[at] == '"') {
                        if (at + 1 < text.size() && text[at + 1] == '"') ++at;
                        else break;
                    }
                    field += text[at];
                }
                ++at;
            } else {
                while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') {
                    if (text[at] == '"') Fail("CSV: a quote in an unquoted field", text);
                    field += text[at++];
                }
            }
            ++fields;
            for (char c : field) {
                if (c < 0x20 || c > 0x7E) Fail("CSV: a byte outside printable ASCII in a cell", field);
            }
            if (!field.empty() && std::strchr("=+-@\t\r", field[0]) && !PlainNumber(field))
                Fail("CSV: a cell that starts a formula", field);
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (text.compare(at, 2, "\r\n") != 0) Fail("CSV: a line that does not end in CR LF", text);
            at += 2;
            break;
        }
        if (first) header_fields = fields;
        else if (fields != header_fields) Fail("CSV: a line with another number of fields", text);
        first = false;
    }
}

// ---- The fixed good run ----

static void FixedRun() {
    g_run.machine.processor = "AMD-K6(tm) 3D processor";
    g_run.machine.os = "Windows 4.10 build 2222 A";
    g_run.machine.tsc_hz = 350e6;
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) {
            CaseResult c;
            c.kernel = k;
            c.region = g;
            c.available = true;
            c.iterations = 1000000 * (k + 1);
            c.samples = {0.50 + 0.01 * k, 0.52 + 0.01 * k, 0.51 + 0.01 * k, 0.53 + 0.01 * k, 0.50 + 0.01 * k};
            c.seconds = Summarize(c.samples);
            c.ns_per_iteration = 1e9 * c.seconds.median / static_cast<double>(c.iterations);
            c.ticks_per_iteration = 3.5 * c.ns_per_iteration / 10;
            c.matches_reference = true;
            g_run.cases.push_back(c);
            g_programs.push_back(ProgramName(k, g));
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file = MemoryFile("result.json", &g_path);
    FixedRun();
    const int good = MemoryFile("good.json", &g_good_path);
    const std::string json = FormatJson(g_run);
    if (pwrite(good, json.data(), json.size(), 0) != static_cast<ssize_t>(json.size())) std::abort();
    Baseline check;
    if (!LoadResultFile(g_good_path, &check).empty()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(g_file, 0) != 0) std::abort();
    if (size > 0 && pwrite(g_file, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    Baseline base;
    const std::string error = LoadBaseline(g_path, g_programs, &base);
    if (error.empty()) {
        // What the comparison relies on: a positive count and seconds in order.
        for (const BaseProgram& p : base.programs) {
            if (p.iterations <= 0 || !(p.min > 0) || p.min > p.median || p.median > p.max ||
                !std::isfinite(p.max))
                std::abort();
        }
        // --compare against it, its text also as this machine's own and the user's label.
        Report run = g_run;
        run.options.label = base.label;
        run.machine.processor = base.processor;
        run.machine.os = base.os;
        run.machine.emulated = base.emulated;
        run.machine.emulation_evidence = base.emulation_evidence;
        run.comparison = CompareWithBaseline(run, base);
        CheckConsole(FormatTable(run));
        CheckMarkdown(FormatMarkdown(run));
        CheckHtml(FormatHtml(run, {}));
        CheckCsv(FormatCsv(run));
    }
    // merge: the input first or second (the base is the first comparable result).
    MergeOptions options;
    options.files = {g_good_path, g_path};
    if (size % 2) std::swap(options.files[0], options.files[1]);
    Merge merge;
    if (BuildMerge(options, &merge).empty()) {
        CheckConsole(FormatMergeTable(merge));
        CheckMarkdown(FormatMergeOutput("--markdown", merge));
        CheckHtml(FormatMergeOutput("--html", merge));
        CheckCsv(FormatMergeOutput("--csv", merge));
    }
    return 0;
}
