// Text as UTF-8: its characters, which of them are control characters, and how many
// columns a terminal draws it in. For the label given on the command line and for every
// output that shows text from outside the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The length of the valid UTF-8 sequence at text[at] and its character, or 0 where the
// byte starts none (a stray continuation byte, an overlong form, a surrogate, a character
// past U+10FFFF, a sequence cut short).
size_t Utf8Sequence(const std::string& text, size_t at, uint32_t* ch);
// Characters that move the cursor, end a line or turn the text's direction: C0, DEL, C1,
// the line and paragraph separators, the bidirectional embeddings, overrides and isolates.
bool IsControlCharacter(uint32_t ch);
// The columns a terminal draws the character in: 2 for East Asian wide and fullwidth
// characters, 0 for combining marks, else 1.
int CharacterWidth(uint32_t ch);
// The columns of the whole text; a byte that is not part of valid UTF-8 counts one.
size_t DisplayWidth(const std::string& text);
