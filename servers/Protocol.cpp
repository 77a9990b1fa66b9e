/*
 * Turns raw request text into checked fields and supplies the hashing, random, UTF-8 and JSON
 * helpers that the handlers share. ParseForm splits and unescapes a text once; a FieldReader then
 * refers to those fields without copying them, so they must outlive it. Its typed readers look a
 * value up, check its form and bounds, and throw through Malformed, which names the field.
 * ParseForm and ReadJson return nothing on bad input instead of throwing.
 */
#include "servers/Protocol.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace servers {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes in one pass and does not scan its output again: "a+b%2Bc" becomes "a b+c", and "%252B"
// stops at "%2B". A % without two hex digits after it rejects the whole text.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

[[noreturn]] void Malformed(std::string_view name, const char* what) {
    throw RequestError(kMalformed, "Field \"" + std::string(name) + "\" " + what);
}

// Counts open brackets in the raw text, so deep nesting is refused before a value is built. With a
// bound of 2, [[1]] passes and [[[1]]] fails at the third bracket. Whether brackets pair up is
// left to the parser in ReadJson.
bool DepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string and
            // brackets inside strings stay uncounted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<Fields> ParseForm(std::string_view text) {
    Fields fields;
    if (text.size() > kMaxBodyBytes) return std::nullopt;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        // Empty pairs, as in "a=1&&b=2", are skipped, and an empty text gives an empty list rather
        // than nothing.
        if (!pair.empty()) {
            if (fields.size() >= kMaxFields) return std::nullopt;
            const size_t eq = pair.find('=');
            // Split before unescaping, so an escaped & or = stays part of its key or value. A pair
            // without = is a key with an empty value.
            auto key = Unescape(pair.substr(0, eq));
            auto value = Unescape(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
            if (!key || !value || key->empty() || key->size() > kMaxKeyBytes) return std::nullopt;
            fields.emplace_back(std::move(*key), std::move(*value));
        }
        start = end + 1;
    }
    return fields;
}

// The first of several equal names wins. The pointer leads into the request's own fields and stays
// valid only as long as they do.
const std::string* FieldReader::Find(std::string_view name) const {
    for (const auto& [key, value] : fields_)
        if (key == name) return &value;
    return nullptr;
}

std::optional<std::string> FieldReader::OptionalText(std::string_view name, size_t maxBytes) const {
    const auto* value = Find(name);
    if (value == nullptr) return std::nullopt;
    if (value->size() > maxBytes) Malformed(name, "is too long");
    if (!IsUtf8(*value)) Malformed(name, "is not UTF-8 text");
    return *value;
}

std::string FieldReader::Text(std::string_view name, size_t maxBytes) const {
    auto value = OptionalText(name, maxBytes);
    if (!value) Malformed(name, "is missing");
    return *value;
}

std::optional<int64_t> FieldReader::OptionalInt(std::string_view name, int64_t min, int64_t max) const {
    const auto* value = Find(name);
    if (value == nullptr) return std::nullopt;
    int64_t result = 0;
    const char* first = value->data();
    const char* last = first + value->size();
    // from_chars takes no leading space or plus sign and reports overflow as an error; comparing
    // ptr with last refuses trailing text such as "12a".
    auto [ptr, ec] = std::from_chars(first, last, result);
    if (ec != std::errc() || ptr != last || value->empty()) Malformed(name, "is not a whole number");
    if (result < min || result > max) Malformed(name, "is out of range");
    return result;
}

int64_t FieldReader::Int(std::string_view name, int64_t min, int64_t max) const {
    auto value = OptionalInt(name, min, max);
    if (!value) Malformed(name, "is missing");
    return *value;
}

std::optional<double> FieldReader::OptionalNumber(std::string_view name, double min, double max) const {
    const auto* value = Find(name);
    if (value == nullptr) return std::nullopt;
    double result = 0;
    const char* first = value->data();
    const char* last = first + value->size();
    // The general form also takes exponents such as "1e5". from_chars accepts "inf" and "nan" too,
    // so isfinite has to turn them away; nan would pass the range test below.
    auto [ptr, ec] = std::from_chars(first, last, result, std::chars_format::general);
    if (ec != std::errc() || ptr != last || value->empty() || !std::isfinite(result)) Malformed(name, "is not a number");
    if (result < min || result > max) Malformed(name, "is out of range");
    return result;
}

double FieldReader::Number(std::string_view name, double min, double max) const {
    auto value = OptionalNumber(name, min, max);
    if (!value) Malformed(name, "is missing");
    return *value;
}

std::vector<std::string> FieldReader::List(std::string_view name, size_t maxItems, size_t maxBytes) const {
    // The map sorts by index whatever the order of the fields and closes gaps: ids[5]=b and
    // ids[0]=a give a, b. Of two fields with one index the later wins, unlike in Find.
    std::map<int64_t, std::string> items;
    const std::string prefix = std::string(name) + "[";
    for (const auto& [key, value] : fields_) {
        if (key.size() <= prefix.size() + 1 || key.compare(0, prefix.size(), prefix) != 0 || key.back() != ']') continue;
        const std::string_view digits(key.data() + prefix.size(), key.size() - prefix.size() - 1);
        int64_t index = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (ec != std::errc() || ptr != digits.data() + digits.size() || index < 0 ||
            index >= static_cast<int64_t>(maxItems))
            Malformed(key, "is not a list element within bounds");
        if (value.size() > maxBytes || !IsUtf8(value)) Malformed(key, "is too long or not UTF-8 text");
        items[index] = value;
    }
    std::vector<std::string> result;
    for (auto& [index, value] : items) result.push_back(std::move(value));
    return result;
}

std::string Md5Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string RandomHex(size_t length) {
    // Rounded up for odd lengths: 5 digits need 3 bytes, which give 6 digits, and the resize below
    // cuts one.
    std::string bytes((length + 1) / 2, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no secure random bytes");
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : bytes) {
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    out.resize(length);
    return out;
}

// Infinity and nan become "0". At 1e15 the form switches to an exponent and gives "1e+15".
std::string NumberText(double value) {
    if (!std::isfinite(value)) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off at the end of the text is refused before its missing bytes are read.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each following byte adds 6 bits: C3 A9 gives 3 * 64 + 41 = 233, the letter é.
            point = (point << 6) | (next & 0x3F);
        }
        // Refuses values written with more bytes than they need, such as C0 80 for 0, values past
        // the last code point, and the surrogate range, none of which is valid UTF-8.
        if ((extra == 1 && point < 0x80) || (extra == 2 && point < 0x800) || (extra == 3 && point < 0x10000) ||
            point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

Json Success(Json response) { return Json{{"error_code", 0}, {"response", std::move(response)}}; }

Json Failure(int64_t code, const std::string& message) { return Json{{"error_code", code}, {"error_msg", message}}; }

std::optional<Json> ReadJson(std::string_view text, int maxDepth) {
    if (!DepthWithin(text, maxDepth)) return std::nullopt;
    // The false turns exceptions off: a bad text comes back as a discarded value, which becomes
    // nothing below.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace servers
