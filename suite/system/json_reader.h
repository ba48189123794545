// A small JSON reader: enough of the grammar to read bench-suite's results back (objects,
// arrays, strings with the usual escapes, numbers, true, false, null), and strict enough
// that malformed input fails to parse. The suite reads a saved result with it (--compare),
// the tests read the suite's output. Written here rather than taken from a library
// because the Windows suite must stay clear of the C++ library's compiled parts; members
// are kept in a vector in file order for the same reason.
#pragma once

#include <cfloat>
#include <cmath>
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

// What each byte is to the reader: white space between values, or a byte a string holds
// as it is (not a quote, a backslash or a control byte). The terminating NUL of the text
// (std::string keeps one) is neither, so it ends every run at the end of the text.
enum : unsigned char { kJsonSpace = 1, kJsonPlain = 2 };
struct JsonByteClasses {
    unsigned char of[256];
    constexpr JsonByteClasses() : of() {
        for (int b = 0x20; b < 256; ++b) of[b] = b != '"' && b != '\\' ? kJsonPlain : 0;
        of[static_cast<unsigned char>(' ')] |= kJsonSpace;
        of[static_cast<unsigned char>('\n')] = of[static_cast<unsigned char>('\t')] =
            of[static_cast<unsigned char>('\r')] = kJsonSpace;
    }
};
// Made by the compiler: no first-use check at run time.
inline constexpr JsonByteClasses kJsonByteClasses{};
inline const unsigned char* JsonClasses() { return kJsonByteClasses.of; }

// The digit fast path below reads eight bytes as one number, the first in the lowest
// byte: only where the machine stores them so.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define JSON_FAST_LITTLE_ENDIAN 1
#else
#define JSON_FAST_LITTLE_ENDIAN 0
#endif

inline void JsonSkipSpace(JsonCursor& c) {
    const unsigned char* const text = reinterpret_cast<const unsigned char*>(c.s.c_str());
    const unsigned char* const classes = JsonClasses();
    size_t i = c.i;
    while (classes[text[i]] & kJsonSpace) ++i;
    c.i = i;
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

#if defined(__SIZEOF_INT128__)
// w / 10^d (w > 0, d from 1 to 27), correctly rounded: w / 5^d * 2^-d, the quotient taken to
// 64 bits in 128-bit integers and rounded to 53, half to even, its remainder deciding a
// tie. Where 128-bit integers exist (64-bit systems).
__extension__ typedef unsigned __int128 JsonUint128;  // a GCC and Clang extension
inline double JsonExactQuotient(uint64_t w, int d) {
    uint64_t five = 1;  // 5^27 < 2^63
    for (int i = 0; i < d; ++i) five *= 5;
    // w * 2^s / 5^d between 2^62 and 2^64 (the numerator within 127 bits), then within
    // 2^63 and 2^64.
    int s = 63 + (64 - __builtin_clzll(five)) - (64 - __builtin_clzll(w));
    JsonUint128 numerator = static_cast<JsonUint128>(w) << s;
    if (numerator / five < (static_cast<JsonUint128>(1) << 63)) {
        numerator <<= 1;
        ++s;
    }
    const uint64_t quotient = static_cast<uint64_t>(numerator / five);
    const bool remainder = numerator % five != 0;
    const uint64_t low = quotient & 0x7FF;
    uint64_t mantissa = quotient >> 11;
    if (low > 0x400 || (low == 0x400 && (remainder || (mantissa & 1)))) ++mantissa;
    return std::ldexp(static_cast<double>(mantissa), 11 - s - d);  // 2^53 itself is exact too
}
#endif

// Eight digits at once, after a significant digit (JsonExactNumber asks only then) and
// where the count stays within 19 (the value below 2^64): the next eight characters,
// when all are digits, taken into *digits and *count, *at moved past them. Their value
// in three multiplications, two digits, then four, then eight at a time (the first
// character in the lowest byte). Where bytes lie otherwise, nothing is taken.
inline bool JsonEightMoreDigits(const char** at, const char* end, uint64_t* digits, int* count) {
#if JSON_FAST_LITTLE_ENDIAN
    if (*count > 11 || end - *at < 8) return false;
    uint64_t word;
    std::memcpy(&word, *at, 8);
    // Every byte from '0' to '9': its high half 3, and still 3 with 6 added.
    if ((word & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL ||
        ((word + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL)
        return false;
    word = (word & 0x0F0F0F0F0F0F0F0FULL) * 2561 >> 8;
    word = (word & 0x00FF00FF00FF00FFULL) * 6553601 >> 16;
    word = (word & 0x0000FFFF0000FFFFULL) * 42949672960001ULL >> 32;
    *digits = *digits * 100000000 + (word & 0xFFFFFFFFULL);
    *count += 8;
    *at += 8;
    return true;
#else
    (void)at;
    (void)end;
    (void)digits;
    (void)count;
    return false;
#endif
}

// The run of digits at *at, taken into *digits (at most 19 significant ones, counted in
// *count; zeros in front are not), *at moved past them. Eight digits at once after the
// first significant one, until that fails once: fewer than eight are left then. Returns
// how many digits were read, or -1 past 19 significant ones.
inline int JsonDigitRun(const char** at, const char* end, uint64_t* digits, int* count) {
    const char* const first = *at;
    bool eight = true;
    while (**at >= '0' && **at <= '9') {
        if (eight && *digits != 0) {
            if (JsonEightMoreDigits(at, end, digits, count)) continue;
            eight = false;
        }
        if (*digits || **at != '0') ++*count;
        *digits = *digits * 10 + static_cast<uint64_t>(*(*at)++ - '0');
        if (*count > 19) return -1;
    }
    return static_cast<int>(*at - first);
}

// A number of the JSON grammar at `text` (the text ending at `end`) with at most 15
// significant digits and a power of ten up to 22 in magnitude: both are exact doubles, so their product or quotient is the
// correctly rounded value, as strtod gives it; where 128-bit integers exist, also up to
// 19 significant digits with up to 27 decimals (JsonExactQuotient). Returns the
// characters read, or 0 where the number is not of that kind (strtod reads it then).
// Only where doubles are computed in double precision: an x87 unit at a wider precision
// would round twice.
inline size_t JsonExactNumber(const char* text, const char* end, double* value) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* at = text;
    const bool negative = *at == '-';
    if (negative) ++at;
    uint64_t digits = 0;
    int count = 0, scale = 0;
    if (JsonDigitRun(&at, end, &digits, &count) <= 0) return 0;
    if (*at == '.') {
        ++at;
        const int decimals = JsonDigitRun(&at, end, &digits, &count);
        if (decimals <= 0) return 0;
        scale = -decimals;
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
    double v = 0;
    if (count <= 15 && scale >= -22 && scale <= 22) {
        const double mantissa = static_cast<double>(digits);
        v = scale < 0 ? mantissa / kPowers[-scale] : mantissa * kPowers[scale];
    } else {
#if defined(__SIZEOF_INT128__)
        if (digits == 0 || scale >= 0 || scale < -27) return 0;
        v = JsonExactQuotient(digits, -scale);
#else
        return 0;
#endif
    }
    *value = negative ? -v : v;
    return static_cast<size_t>(at - text);
#else
    (void)text;
    (void)end;
    (void)value;
    return 0;
#endif
}

// ---- The parse: one flat list of nodes ----

// A parsed document as one list of nodes in document order, each value followed by its
// members or items: nothing is allocated per value, and strings stay where they are in
// the text until they are asked for. A result file is read this way (JsonValue); the
// tree above (Json) is built from it for readers that want one.
struct JsonNode {
    Json::Type type = Json::kNull;
    bool boolean = false;
    bool key_escaped = false, text_escaped = false;  // holds a backslash escape
    uint32_t key = 0, key_size = 0;    // a member's key: its characters between the quotes
    uint32_t text = 0, text_size = 0;  // a string's characters between the quotes
    uint32_t end = 0;                  // the node after this value and all it holds
    uint32_t count = 0;                // members or items
    double number = 0;
    uint64_t key_hash = 0;             // JsonKeyHash of a member's key
};
struct JsonTape {
    const std::string* text = nullptr;
    std::vector<JsonNode> nodes;
};

// Strings scanned eight bytes at a time: on 64-bit machines that store the first byte
// lowest (a 32-bit build would find the lowest set bit of a 64-bit word through the
// compiler's support library, whose code is not a Pentium's).
#if JSON_FAST_LITTLE_ENDIAN && defined(__GNUC__) && defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 8
#define JSON_FAST_STRINGS 1
#else
#define JSON_FAST_STRINGS 0
#endif

// How many of the eight bytes at `at`, from the first, are plain (not a quote, a
// backslash or a control byte below 0x20): a byte equal to q leaves a zero in the word
// XORed with q in every byte, and a zero or a byte below 0x20 borrows when 1 or 0x20 is
// taken from it, setting its high bit; the lowest such byte always shows (the bytes above
// it may show without reason, but are not looked at).
#if JSON_FAST_STRINGS
inline size_t JsonPlainOfEight(const unsigned char* at) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    uint64_t word;
    std::memcpy(&word, at, 8);
    const uint64_t quote = word ^ (kOnes * '"'), backslash = word ^ (kOnes * '\\');
    const uint64_t special = (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                              ((word - kOnes * 0x20) & ~word)) & kHigh;
    return special ? static_cast<size_t>(__builtin_ctzll(special)) / 8 : 8;
}
#endif

// Steps over a string at the cursor, checking its escapes; *escaped when it holds one.
inline void JsonScanString(JsonCursor& c, uint32_t* begin, uint32_t* size, bool* escaped) {
    if (c.i >= c.s.size() || c.s[c.i] != '"') {
        c.ok = false;
        return;
    }
    const size_t first = ++c.i;
    *escaped = false;
    const unsigned char* const text = reinterpret_cast<const unsigned char*>(c.s.c_str());
    const size_t length = c.s.size();
    const unsigned char* const classes = JsonClasses();
    while (c.i < length) {
        // A run of plain characters at once: eight at a time to the first that is not,
        // the last few one by one.
        size_t i = c.i;
#if JSON_FAST_STRINGS
        for (size_t plain = 8; plain == 8 && i + 8 <= length; i += plain) plain = JsonPlainOfEight(text + i);
#endif
        while (classes[text[i]] & kJsonPlain) ++i;
        c.i = i;
        if (i >= length) break;
        const unsigned char ch = text[i];
        if (ch == '"') {
            *begin = static_cast<uint32_t>(first);
            *size = static_cast<uint32_t>(c.i - first);
            ++c.i;
            return;
        }
        if (ch < 0x20) {
            c.ok = false;
            return;
        }
        ++c.i;
        if (ch != '\\') continue;
        *escaped = true;
        const char e = c.i < c.s.size() ? c.s[c.i++] : '\0';
        if (e == 'u') {
            if (JsonHex4(c) < 0) return;
        } else if (e != 'n' && e != 't' && e != 'r' && e != 'b' && e != 'f' && e != '"' && e != '\\' &&
                   e != '/') {
            c.ok = false;
            return;
        }
    }
    c.ok = false;  // no closing quote
}

// The characters of a string or key that begins at `begin` (after its quote), escapes
// read.
inline std::string JsonUnescaped(const std::string& text, uint32_t begin, uint32_t size, bool escaped) {
    if (!escaped) return text.substr(begin, size);
    JsonCursor c{text, begin - 1, true};
    return JsonParseString(c);
}

// A key's hash (its length and its first and last eight or four characters, escapes read), to
// find a key given twice, or the member a reader asks for, without comparing the keys
// themselves but where the hashes are equal.
inline uint64_t JsonKeyHash(const char* key, size_t size) {
    uint64_t first = 0, last = 0;
    if (size >= 8) {
        std::memcpy(&first, key, 8);
        std::memcpy(&last, key + size - 8, 8);
    } else if (size >= 4) {
        uint32_t front, back;
        std::memcpy(&front, key, 4);
        std::memcpy(&back, key + size - 4, 4);
        first = static_cast<uint64_t>(front) << 32 | back;
    } else {
        for (size_t i = 0; i < size; ++i) first = first << 8 | static_cast<unsigned char>(key[i]);
    }
    return first ^ (last * 0x9E3779B97F4A7C15ULL) ^ (static_cast<uint64_t>(size) << 56);
}
inline uint64_t JsonKeyHash(const std::string& text, const JsonNode& n) {
    if (!n.key_escaped) return JsonKeyHash(text.data() + n.key, n.key_size);
    const std::string unescaped = JsonUnescaped(text, n.key, n.key_size, true);
    return JsonKeyHash(unescaped.data(), unescaped.size());
}

inline bool JsonSameKey(const std::string& text, const JsonNode& a, const JsonNode& b) {
    if (!a.key_escaped && !b.key_escaped)
        return a.key_size == b.key_size && text[a.key] == text[b.key] &&
               std::memcmp(&text[a.key], &text[b.key], a.key_size) == 0;
    return JsonUnescaped(text, a.key, a.key_size, a.key_escaped) ==
           JsonUnescaped(text, b.key, b.key_size, b.key_escaped);
}

// A string, true, false, null or a number at the cursor (its first character `ch`) into
// `n`.
inline void JsonTapeScalar(JsonCursor& c, char ch, JsonNode* n) {
    if (ch == '"') {
        n->type = Json::kString;
        JsonScanString(c, &n->text, &n->text_size, &n->text_escaped);
    } else if (ch == 't' || ch == 'f') {
        n->type = Json::kBool;
        n->boolean = ch == 't';
        if (!JsonTake(c, n->boolean ? "true" : "false")) c.ok = false;
    } else if (ch == 'n') {
        n->type = Json::kNull;
        if (!JsonTake(c, "null")) c.ok = false;
    } else if (ch == '-' || (ch >= '0' && ch <= '9')) {
        const char* start = c.s.c_str() + c.i;
        n->type = Json::kNumber;
        size_t read = JsonExactNumber(start, c.s.c_str() + c.s.size(), &n->number);
        if (read == 0) {
            char* end = nullptr;
            n->number = JsonStrtod(start, &end);
            read = static_cast<size_t>(end - start);
        }
        if (read == 0) c.ok = false;
        c.i += read;
    } else {
        c.ok = false;
    }
}

// Reads one value at the cursor onto the tape. Stops at the first fault, the cursor on it.
// The values an object or array holds are read in its loop, only those that hold others
// by a call of their own.
inline void JsonTapeValue(JsonCursor& c, std::vector<JsonNode>* nodes, int depth) {
    JsonSkipSpace(c);
    if (depth > 32 || c.i >= c.s.size()) {
        c.ok = false;
        return;
    }
    // Counts and offsets are 32-bit: a document is far smaller (a result file at most a
    // few MiB).
    const size_t at = nodes->size();
    nodes->emplace_back();
    const char ch = c.s[c.i];
    if (ch != '{' && ch != '[') {
        JsonTapeScalar(c, ch, &nodes->back());
        nodes->back().end = static_cast<uint32_t>(at + 1);
        return;
    }
    const bool object = ch == '{';
    const char close = object ? '}' : ']';
    constexpr uint32_t kHashesKept = 32;
    uint64_t hashes[kHashesKept], hash_bits = 0;
    uint32_t count = 0;
    ++c.i;
    JsonSkipSpace(c);
    if (c.i < c.s.size() && c.s[c.i] == close) {
        ++c.i;
    } else {
        for (;;) {
            uint32_t key = 0, key_size = 0;
            bool key_escaped = false;
            if (object) {
                JsonSkipSpace(c);
                JsonScanString(c, &key, &key_size, &key_escaped);
                if (!c.ok) return;
                JsonSkipSpace(c);
                if (c.i >= c.s.size() || c.s[c.i] != ':') {
                    c.ok = false;
                    return;
                }
                ++c.i;
            }
            const size_t child = nodes->size();
            JsonSkipSpace(c);
            const char next = c.i < c.s.size() ? c.s[c.i] : '\0';
            if (next == '{' || next == '[' || next == '\0' || depth + 1 > 32) {
                JsonTapeValue(c, nodes, depth + 1);
            } else {
                nodes->emplace_back();
                JsonTapeScalar(c, next, &nodes->back());
                nodes->back().end = static_cast<uint32_t>(child + 1);
            }
            if (!c.ok) return;
            if (object) {
                JsonNode& added = (*nodes)[child];
                added.key = key;
                added.key_size = key_size;
                added.key_escaped = key_escaped;
                added.key_hash = JsonKeyHash(c.s, added);
                // A key given twice: the earlier members' hashes first, the keys
                // themselves only where a hash is equal. One bit of 64 per hash (six
                // bits of it, mixed) rules most keys out at once; the first
                // kHashesKept hashes are kept side by side here, to be compared
                // without walking the list; later members walk it.
                const uint64_t bit = uint64_t{1} << ((added.key_hash * 0x9E3779B97F4A7C15ULL) >> 58);
                bool twice = false;
                if (count >= kHashesKept) {
                    twice = true;
                } else if (hash_bits & bit) {
                    for (uint32_t k = 0; k < count; ++k) twice = twice || hashes[k] == added.key_hash;
                }
                hash_bits |= bit;
                if (count < kHashesKept) hashes[count] = added.key_hash;
                for (size_t k = at + 1; twice && k < child; k = (*nodes)[k].end) {
                    const JsonNode& earlier = (*nodes)[k];
                    if (earlier.key_hash == added.key_hash && JsonSameKey(c.s, earlier, (*nodes)[child])) {
                        c.ok = false;
                        return;
                    }
                }
            }
            ++count;
            JsonSkipSpace(c);
            if (c.i < c.s.size() && c.s[c.i] == ',') {
                ++c.i;
                continue;
            }
            if (c.i < c.s.size() && c.s[c.i] == close) {
                ++c.i;
                break;
            }
            c.ok = false;
            return;
        }
    }
    JsonNode& n = (*nodes)[at];
    n.type = object ? Json::kObject : Json::kArray;
    n.count = count;
    n.end = static_cast<uint32_t>(nodes->size());
}

// Parses a whole document onto `tape` (its nodes replaced; `text` must outlive it).
// Returns whether it was well-formed with nothing after it; *where (when given) is the
// byte at which reading stopped: the first fault, or the end.
inline bool JsonParseTape(const std::string& text, JsonTape* tape, size_t* where = nullptr) {
    tape->text = &text;
    tape->nodes.clear();
    // Room for a node every 16 bytes, about what a result file needs, so that the list is
    // seldom moved as it grows.
    tape->nodes.reserve(text.size() / 16 + 1);
    JsonCursor c{text, 0, true};
    if (text.size() >= UINT32_MAX) c.ok = false;
    if (c.ok) JsonTapeValue(c, &tape->nodes, 0);
    if (c.ok) JsonSkipSpace(c);
    if (where) *where = c.i;
    return c.ok && c.i == text.size();
}

// Whether node `n` of a tape over `text` is the member named `key` (`size` bytes, its
// hash `hash`): the hashes first, the keys themselves only where those are equal.
inline bool JsonKeyIs(const std::string& text, const JsonNode& n, const char* key, size_t size, uint64_t hash) {
    if (n.key_hash != hash) return false;
    return !n.key_escaped ? n.key_size == size && std::memcmp(&text[n.key], key, size) == 0
                          : JsonUnescaped(text, n.key, n.key_size, true) == key;
}

// One value of a parsed document: what a reader asks of it. A member that is missing, or
// asked of what is not an object, reads as null.
struct JsonValue {
    const JsonTape* tape = nullptr;
    size_t at = 0;

    const JsonNode* Node() const { return tape ? &tape->nodes[at] : nullptr; }
    Json::Type type() const { return tape ? Node()->type : Json::kNull; }
    bool boolean() const { return tape && Node()->boolean; }
    double number() const { return tape ? Node()->number : 0; }
    std::string text() const {
        const JsonNode* n = Node();
        return n && n->type == Json::kString ? JsonUnescaped(*tape->text, n->text, n->text_size, n->text_escaped)
                                             : std::string();
    }
    // The members or items: the first, and each one's next (a null value past the last).
    size_t count() const { return tape ? Node()->count : 0; }
    JsonValue First() const {
        return tape && Node()->count ? JsonValue{tape, at + 1} : JsonValue();
    }
    JsonValue Next(const JsonValue& parent) const {
        const size_t next = Node()->end;
        return next < parent.Node()->end ? JsonValue{tape, next} : JsonValue();
    }
    bool exists() const { return tape != nullptr; }
    JsonValue operator[](const char* key) const {
        if (type() != Json::kObject) return JsonValue();
        const size_t size = std::strlen(key);
        const uint64_t hash = JsonKeyHash(key, size);
        const std::string& text = *tape->text;
        const JsonNode* const nodes = tape->nodes.data();
        for (size_t k = at + 1; k < nodes[at].end; k = nodes[k].end) {
            if (JsonKeyIs(text, nodes[k], key, size, hash)) return JsonValue{tape, k};
        }
        return JsonValue();
    }
};

// `N` keys a reader asks an object for at once (JsonFind), each with its length and hash
// made once.
template <size_t N>
struct JsonKeys {
    const char* key[N];
    size_t size[N];
    uint64_t hash[N];
};
template <size_t N>
JsonKeys<N> JsonKeysOf(const char* const (&list)[N]) {
    JsonKeys<N> keys;
    for (size_t k = 0; k < N; ++k) {
        keys.key[k] = list[k];
        keys.size[k] = std::strlen(list[k]);
        keys.hash[k] = JsonKeyHash(list[k], keys.size[k]);
    }
    return keys;
}

// The members of `object` named in `keys`, found in one walk over its members:
// found[k] is the member keys.key[k], a null value where there is none (or where `object`
// is not an object), as object[keys.key[k]] would give each.
template <size_t N>
void JsonFind(JsonValue object, const JsonKeys<N>& keys, JsonValue (&found)[N]) {
    for (JsonValue& v : found) v = JsonValue();
    if (object.type() != Json::kObject) return;
    const std::string& text = *object.tape->text;
    const JsonNode* const nodes = object.tape->nodes.data();
    for (size_t at = object.at + 1; at < nodes[object.at].end; at = nodes[at].end) {
        for (size_t k = 0; k < N; ++k) {
            if (JsonKeyIs(text, nodes[at], keys.key[k], keys.size[k], keys.hash[k])) found[k] = JsonValue{object.tape, at};
        }
    }
}

// The tree of the value at `at` of a tape.
inline Json JsonTree(const JsonTape& tape, size_t at) {
    const JsonNode& n = tape.nodes[at];
    Json v;
    v.type = n.type;
    v.boolean = n.boolean;
    v.number = n.number;
    if (n.type == Json::kString) v.text = JsonUnescaped(*tape.text, n.text, n.text_size, n.text_escaped);
    for (size_t k = at + 1; k < n.end; k = tape.nodes[k].end) {
        const JsonNode& child = tape.nodes[k];
        if (n.type == Json::kObject)
            v.members.emplace_back(JsonUnescaped(*tape.text, child.key, child.key_size, child.key_escaped),
                                   JsonTree(tape, k));
        else
            v.items.push_back(JsonTree(tape, k));
    }
    return v;
}

// Parses a whole document; *ok tells whether it was well-formed with nothing after it,
// *where (when given) the byte at which reading stopped.
inline Json JsonParse(const std::string& text, bool* ok, size_t* where = nullptr) {
    JsonTape tape;
    *ok = JsonParseTape(text, &tape, where);
    return *ok ? JsonTree(tape, 0) : Json();
}
