/*
 * Changes letter case in UTF-8 text by decoding it to code points, mapping each one separately and
 * encoding the result again. The mappings are arithmetic on code point values, so neither the C
 * locale nor any table affects the outcome. One code point always maps to exactly one, which means
 * no letter expands into two. ApplyModification is the general entry and carries a little state
 * along the text for its first-letter and title modes. Nothing is kept between calls.
 */
#include "platform/l10n/TextCase.h"

#include <vector>

namespace l10n {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte gives the length and the top bits, and each continuation byte adds six more: E2 82
// AC becomes 0x2, 0x82, then 0x20AC. The byte count is enough to reserve, since no code point
// takes less than one byte.
std::vector<char32_t> Decode(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int len = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            len = 1;
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
        }
        // A length of 0 means the byte cannot start a character. The bounds test must come before
        // the loop, which reads the following bytes.
        bool ok = len > 0 && i + static_cast<size_t>(len) <= text.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((b & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (b & 0x3F);
        }
        // Reject overlong forms, surrogates and values beyond Unicode.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                   (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            ok = false;
        // Only one byte is skipped after an error, so decoding finds the next good character: E2
        // 82 41 gives two replacements and then "A".
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Expects a valid code point, as Decode delivers. For example, 0xE9 is written as C3 A9.
void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Pairs where the upper-case letter is the even (or odd) one of two neighbours.
bool InPairRange(char32_t cp, char32_t first, char32_t last) { return cp >= first && cp <= last; }

// In the paired ranges the neighbours differ by one, and parity tells which is upper case: 0x101
// goes to 0x100, but 0x13A goes to 0x139 because the parity flips there.
char32_t Upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0x80) return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (InPairRange(c, 0x100, 0x12F) || InPairRange(c, 0x132, 0x137) || InPairRange(c, 0x14A, 0x177))
        return (c % 2 == 1) ? c - 1 : c;
    if (InPairRange(c, 0x139, 0x148) || InPairRange(c, 0x179, 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    // Final sigma must be handled before the Greek range, whose offset would turn it into 0x3A2,
    // which is no letter. Lower turns 0x3A3 into 0x3C3, so the final form does not survive a round
    // trip.
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (InPairRange(c, 0x460, 0x481) || InPairRange(c, 0x48A, 0x4BF)) return (c % 2 == 1) ? c - 1 : c;
    return c;
}

char32_t Lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c == 0x178) return 0xFF;
    if (InPairRange(c, 0x100, 0x12F) || InPairRange(c, 0x132, 0x137) || InPairRange(c, 0x14A, 0x177))
        return (c % 2 == 0) ? c + 1 : c;
    if (InPairRange(c, 0x139, 0x148) || InPairRange(c, 0x179, 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (InPairRange(c, 0x460, 0x481) || InPairRange(c, 0x48A, 0x4BF)) return (c % 2 == 0) ? c + 1 : c;
    return c;
}

bool IsCased(char32_t c) { return Upper(c) != c || Lower(c) != c; }
bool IsWordChar(char32_t c) {
    // Apostrophes and digits continue a word, so "don't" becomes "Don't" and not "Don'T". 0xDF has
    // no mapping here and is named so that the letter after it does not start a new word.
    return IsCased(c) || (c >= '0' && c <= '9') || c == '\'' || c == 0x2019 || c == 0xDF;
}

std::string Map(std::string_view text, char32_t (*fn)(char32_t)) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : Decode(text)) Encode(fn(c), out);
    return out;
}

}  // namespace

std::string ToUpper(std::string_view text) { return Map(text, Upper); }
std::string ToLower(std::string_view text) { return Map(text, Lower); }

std::string ApplyModification(std::string_view text, TermModification modification) {
    switch (modification) {
        case TermModification::ToUpper: return ToUpper(text);
        case TermModification::ToLower: return ToLower(text);
        case TermModification::ToUpperFirst: {
            std::string out;
            bool done = false;
            for (char32_t c : Decode(text)) {
                // Leading characters without case are passed over: "(new)" becomes "(New)".
                if (!done && IsCased(c)) {
                    c = Upper(c);
                    done = true;
                }
                Encode(c, out);
            }
            return out;
        }
        case TermModification::ToTitle: {
            std::string out;
            bool inWord = false;
            for (char32_t c : Decode(text)) {
                const bool word = IsWordChar(c);
                if (word) c = inWord ? Lower(c) : Upper(c);
                inWord = word;
                Encode(c, out);
            }
            return out;
        }
        case TermModification::DontModify: break;
    }
    // Reached without decoding, so even invalid bytes are returned unchanged.
    return std::string(text);
}

}  // namespace l10n
