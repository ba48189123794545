// Text as UTF-8. The widths come from a table generated from the Unicode database
// (display_width_table.h): the C libraries the suite links have no such table that gives
// the same answer everywhere (wcwidth depends on the locale and msvcrt has none).
#include "unicode_text.h"

#include "display_width_table.h"

size_t Utf8Sequence(const std::string& text, size_t at, uint32_t* ch) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    if (lead < 0x80) {
        *ch = lead;
        return 1;
    }
    size_t length;
    unsigned low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    uint32_t value = lead & (0xFFu >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        const unsigned b = byte(at + i);
        if (b < (i == 1 ? low : 0x80u) || b > (i == 1 ? high : 0xBFu)) return 0;
        value = value << 6 | (b & 0x3Fu);
    }
    *ch = value;
    return length;
}

bool IsControlCharacter(uint32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch == 0x2028 || ch == 0x2029 ||
           (ch >= 0x202A && ch <= 0x202E) || (ch >= 0x2066 && ch <= 0x2069);
}

// Whether a range of the ascending table holds the character: a binary search.
template <size_t N>
static bool InTable(const CharacterRange (&table)[N], uint32_t ch) {
    size_t low = 0, high = N;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (ch < table[middle].first) {
            high = middle;
        } else if (ch > table[middle].last) {
            low = middle + 1;
        } else {
            return true;
        }
    }
    return false;
}

int CharacterWidth(uint32_t ch) {
    if (ch < 0x300) return 1;  // below the combining accents: one column each
    if (InTable(kZeroWidthCharacters, ch)) return 0;
    return InTable(kWideCharacters, ch) ? 2 : 1;
}

size_t DisplayWidth(const std::string& text) {
    size_t width = 0;
    for (size_t at = 0; at < text.size();) {
        uint32_t ch = 0;
        const size_t length = Utf8Sequence(text, at, &ch);
        width += length == 0 ? 1 : static_cast<size_t>(CharacterWidth(ch));
        at += length == 0 ? 1 : length;
    }
    return width;
}
