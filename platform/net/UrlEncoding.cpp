/*
 * Turns text into percent-escaped form for URLs and form bodies, and back again. The two builders
 * encode each key and value on its own and add the separators themselves, so a "&" or "=" inside a
 * value arrives escaped.
 */
#include "platform/net/UrlEncoding.h"

namespace net {
namespace {
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string PercentEncode(std::string_view text, bool spaceAsPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Going through unsigned char keeps the table index within 0 to 15: the byte 0xC3 becomes
        // "%C3", while a negative char would shift to a negative index.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
        } else if (c == ' ' && spaceAsPlus) {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string PercentDecode(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escape counts only with two hex digits after it; "%2G" falls through and is copied
        // character by character. A decoded "%2B" bypasses the "+" rule below, so it stays a plus.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plusAsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

std::string FormEncode(const FormFields& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        // Every field writes at least "=", so empty output marks the first field even when its key
        // is empty.
        if (!out.empty()) out.push_back('&');
        out += PercentEncode(key, true);
        out.push_back('=');
        out += PercentEncode(value, true);
    }
    return out;
}

std::string AppendQuery(std::string_view url, const FormFields& fields) {
    std::string out(url);
    // "/list" with a=1 and b=2 gives "/list?a=1&b=2"; with no fields the url comes back unchanged.
    bool first = out.find('?') == std::string::npos;
    for (const auto& [key, value] : fields) {
        out.push_back(first ? '?' : '&');
        first = false;
        out += PercentEncode(key);
        out.push_back('=');
        out += PercentEncode(value);
    }
    return out;
}

}  // namespace net
