// A small JSON reader: enough of the grammar to read bench-suite's results back (objects,
// arrays, strings with the usual escapes, numbers, true, false, null), and strict enough
// that malformed input fails to parse. The suite reads a saved result with it (--compare),
// the tests read the suite's output. Written here rather than taken from a library
// because the Windows suite must stay clear of the C++ library's compiled parts; members
// are kept in a vector in file order for the same reason.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#if defined(_WIN32)
// msvcrt.dll's own strtod: the Windows suite links none of mingw-w64's replacements.
extern "C" double JsonStrtod(const char* text, char** end) __asm__("_strtod");
#else
inline double JsonStrtod(const char* text, char** end) { return std::strtod(text, end); }
#endif

struct Json {
    enum Type { kNull, kBool, kNumber, kString, kArray, kObject } type = kNull;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    const Json* Find(const std::string& key) const {
        for (const auto& m : members) {
            if (m.first.size() == key.size() && std::memcmp(m.first.data(), key.data(), key.size()) == 0)
                return &m.second;
        }
        return nullptr;
    }
    bool Has(const std::string& key) const { return Find(key) != nullptr; }
    // A missing member reads as null.
    const Json& operator[](const std::string& key) const {
        static const Json missing;
        const Json* found = Find(key);
        return found ? *found : missing;
    }
};

struct JsonCursor {
    const std::string& s;
    size_t i;
    bool ok;
};

inline void JsonSkipSpace(JsonCursor& c) {
    while (c.i < c.s.size() && (c.s[c.i] == ' ' || c.s[c.i] == '\n' || c.s[c.i] == '\t' ||
                                c.s[c.i] == '\r'))
        ++c.i;
}

inline bool JsonTake(JsonCursor& c, const char* word) {
    size_t n = 0;
    while (word[n] != '\0') {
        if (c.i + n >= c.s.size() || c.s[c.i + n] != word[n]) return false;
        ++n;
    }
    c.i += n;
    return true;
}

// The four hex digits of a \\u escape at the cursor, or -1 (and the cursor failed).
inline long JsonHex4(JsonCursor& c) {
    long value = 0;
    for (int k = 0; k < 4; ++k, ++c.i) {
        const char h = c.i < c.s.size() ? c.s[c.i] : '\0';
        const int digit = h >= '0' && h <= '9'   ? h - '0'
                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            c.ok = false;
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

inline std::string JsonUtf8(long code) {
    std::string out;
    if (code < 0) return out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

inline std::string JsonParseString(JsonCursor& c) {
    std::string out;
    if (c.i >= c.s.size() || c.s[c.i] != '"') {
        c.ok = false;
        return out;
    }
    ++c.i;
    while (c.i < c.s.size() && c.s[c.i] != '"') {
        // A run of plain characters is taken whole.
        size_t end = c.i;
        while (end < c.s.size() && c.s[end] != '"' && c.s[end] != '\\' &&
               static_cast<unsigned char>(c.s[end]) >= 0x20)
            ++end;
        if (end > c.i) {
            out.append(c.s, c.i, end - c.i);
            c.i = end;
            continue;
        }
        char ch = c.s[c.i++];
        if (static_cast<unsigned char>(ch) < 0x20) c.ok = false;
        if (ch == '\\' && c.i < c.s.size()) {
            const char e = c.s[c.i++];
            if (e == 'u') {
                // The character in UTF-8, a surrogate pair joined; a lone surrogate reads
                // as U+FFFD.
                long code = JsonHex4(c);
                if (code >= 0xD800 && code <= 0xDBFF && c.s.compare(c.i, 2, "\\u") == 0) {
                    JsonCursor next{c.s, c.i + 2, true};
                    const long low = JsonHex4(next);
                    if (next.ok && low >= 0xDC00 && low <= 0xDFFF) {
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        c.i = next.i;
                    }
                }
                if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
                out += JsonUtf8(code);
                continue;
            } else if (e == 'n') {
                ch = '\n';
            } else if (e == 't') {
                ch = '\t';
            } else if (e == 'r') {
                ch = '\r';
            } else if (e == 'b') {
                ch = '\b';
            } else if (e == 'f') {
                ch = '\f';
            } else if (e == '"' || e == '\\' || e == '/') {
                ch = e;
            } else {
                c.ok = false;
            }
        }
        out += ch;
    }
    if (c.i >= c.s.size()) {
        c.ok = false;  // no closing quote
        return out;
    }
    ++c.i;
    return out;
}

// A number of the JSON grammar at `text` with at most 15 significant digits and a power of
// ten up to 22 in magnitude: both are exact doubles, so their product or quotient is the
// correctly rounded value, as strtod gives it. Returns the characters read, or 0 where the
// number is not of that kind (strtod reads it then). Only where doubles are computed in
// double precision: an x87 unit at a wider precision would round twice.
inline size_t JsonShortNumber(const char* text, double* value) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* at = text;
    const bool negative = *at == '-';
    if (negative) ++at;
    uint64_t digits = 0;
    int count = 0, scale = 0;
    const char* first = at;
    while (*at >= '0' && *at <= '9') {
        if (digits || *at != '0') ++count;
        digits = digits * 10 + static_cast<uint64_t>(*at++ - '0');
        if (count > 15) return 0;
    }
    if (at == first) return 0;
    if (*at == '.') {
        const char* fraction = ++at;
        while (*at >= '0' && *at <= '9') {
            if (digits || *at != '0') ++count;
            digits = digits * 10 + static_cast<uint64_t>(*at++ - '0');
            --scale;
            if (count > 15) return 0;
        }
        if (at == fraction) return 0;
    }
    if (*at == 'e' || *at == 'E') {
        ++at;
        const bool down = *at == '-';
        if (*at == '-' || *at == '+') ++at;
        int exponent = 0;
        const char* start = at;
        while (*at >= '0' && *at <= '9' && exponent < 1000) exponent = exponent * 10 + (*at++ - '0');
        if (at == start || (*at >= '0' && *at <= '9')) return 0;
        scale += down ? -exponent : exponent;
    }
    // What strtod would read further (hexadecimal, "inf", ...) is left to it.
    if ((*at >= '0' && *at <= '9') || (*at >= 'a' && *at <= 'z') || (*at >= 'A' && *at <= 'Z') || *at == '.')
        return 0;
    if (scale < -22 || scale > 22) return 0;
    const double mantissa = static_cast<double>(digits);
    const double v = scale < 0 ? mantissa / kPowers[-scale] : mantissa * kPowers[scale];
    *value = negative ? -v : v;
    return static_cast<size_t>(at - text);
#else
    (void)text;
    (void)value;
    return 0;
#endif
}

inline Json JsonParseValue(JsonCursor& c, int depth = 0) {
    Json v;
    JsonSkipSpace(c);
    if (depth > 32 || c.i >= c.s.size()) {
        c.ok = false;
        return v;
    }
    const char ch = c.s[c.i];
    if (ch == '{' || ch == '[') {
        const bool object = ch == '{';
        v.type = object ? Json::kObject : Json::kArray;
        ++c.i;
        JsonSkipSpace(c);
        if (c.i < c.s.size() && c.s[c.i] == (object ? '}' : ']')) {
            ++c.i;
            return v;
        }
        while (c.ok) {
            JsonSkipSpace(c);
            if (object) {
                std::string key = JsonParseString(c);
                JsonSkipSpace(c);
                if (!JsonTake(c, ":") || v.Has(key)) c.ok = false;
                v.members.emplace_back(std::move(key), JsonParseValue(c, depth + 1));
            } else {
                v.items.push_back(JsonParseValue(c, depth + 1));
            }
            JsonSkipSpace(c);
            if (JsonTake(c, ",")) continue;
            if (!JsonTake(c, object ? "}" : "]")) c.ok = false;
            break;
        }
    } else if (ch == '"') {
        v.type = Json::kString;
        v.text = JsonParseString(c);
    } else if (JsonTake(c, "true") || JsonTake(c, "false")) {
        v.type = Json::kBool;
        v.boolean = c.s[c.i - 1] == 'e' && c.s[c.i - 2] == 'u';
    } else if (JsonTake(c, "null")) {
        v.type = Json::kNull;
    } else if (ch == '-' || (ch >= '0' && ch <= '9')) {
        const char* start = c.s.c_str() + c.i;
        v.type = Json::kNumber;
        const size_t read = JsonShortNumber(start, &v.number);
        if (read > 0) {
            c.i += read;
            return v;
        }
        char* end = nullptr;
        v.number = JsonStrtod(start, &end);
        if (end == start) c.ok = false;
        c.i += static_cast<size_t>(end - start);
    } else {
        c.ok = false;
    }
    return v;
}

// Parses a whole document; *ok tells whether it was well-formed with nothing after it,
// *where (when given) the byte at which reading stopped.
inline Json JsonParse(const std::string& text, bool* ok, size_t* where = nullptr) {
    JsonCursor c{text, 0, true};
    Json v = JsonParseValue(c);
    JsonSkipSpace(c);
    *ok = c.ok && c.i == text.size();
    if (where) *where = c.i;
    return v;
}
