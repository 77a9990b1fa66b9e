/*
 * Splits URI text into its parts and converts percent escapes in both directions. Parse cuts
 * scheme, fragment, authority and query off one shrinking view and stores them still encoded, so
 * decoding waits until Query or QueryParameter asks for a value. Both query lookups go through
 * FirstPair and so agree on which pair counts. IsWebAddress builds on Parse and Host to judge a
 * whole address.
 */
#include "platform/android/Uri.h"

#include <cctype>

namespace android {

namespace {

bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

// Gives -1 for a character that is no hex digit, because 0 is a valid digit value; Decode tests
// for it.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

Uri Uri::Parse(std::string text) {
    Uri uri;
    uri.text_ = std::move(text);
    std::string_view rest(uri.text_);

    // A colon behind a "/", "?" or "#" does not end a scheme: "a/b:c" has its colon at 3 but its
    // slash at 1, so it stays relative. A leading colon gives no scheme either.
    const size_t colon = rest.find(':');
    const size_t stop = rest.find_first_of("/?#");
    if (colon != std::string_view::npos && colon > 0 && (stop == std::string_view::npos || colon < stop)) {
        uri.scheme_ = std::string(rest.substr(0, colon));
        rest.remove_prefix(colon + 1);
    }
    // The fragment must go before the query is looked for, since a "?" behind "#" belongs to it:
    // "a#b?c" has the fragment "b?c" and no query.
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
        uri.fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    uri.ssp_ = std::string(rest);

    // With a scheme, only a part that starts with "/" is hierarchical.
    uri.opaque_ = !uri.scheme_.empty() && (rest.empty() || rest.front() != '/');
    // Authority, path and query stay unset here, even when the opaque part contains a "?".
    if (uri.opaque_) return uri;

    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t end = rest.find_first_of("/?");
        uri.authority_ = std::string(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    if (const size_t question = rest.find('?'); question != std::string_view::npos) {
        uri.query_ = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    uri.path_ = std::string(rest);
    return uri;
}

std::string Uri::Encode(std::string_view text, std::string_view allow) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, so that a byte above 0x7F does not give a negative index below: 0xE9 becomes
        // "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) || allow.find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string Uri::Decode(std::string_view text, bool plusAsBlank) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text, so "%4" at the end is copied as it stands. "%41"
        // gives 4 * 16 + 1 = 65, an "A".
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += (plusAsBlank && c == '+') ? ' ' : c;
    }
    return out;
}

std::string Uri::Host() const {
    std::string_view host(authority_);
    // The last "@" ends the user part: "u@v@host:80" gives "host".
    if (const size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    // A bracketed IPv6 host contains colons, so it is cut at "]" and not at a port colon:
    // "[::1]:80" gives "[::1]".
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        return std::string(host.substr(0, close == std::string_view::npos ? host.size() : close + 1));
    }
    if (const size_t port = host.find(':'); port != std::string_view::npos) host = host.substr(0, port);
    return std::string(host);
}

std::optional<std::string> Uri::Query() const {
    if (!query_) return std::nullopt;
    return Decode(*query_);
}

namespace {
// The first "key[=value]" pair of the query whose decoded key is key.
std::optional<std::string_view> FirstPair(const std::optional<std::string>& query, std::string_view key) {
    // The raw query is split before its keys are decoded, so an escaped "%26" cannot separate
    // pairs. The returned view points into the query string and must not outlive it.
    if (!query) return std::nullopt;
    std::string_view rest(*query);
    while (true) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        if (Uri::Decode(pair.substr(0, pair.find('=')), true) == key) return pair;
        if (amp == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(amp + 1);
    }
}
}  // namespace

std::optional<std::string> Uri::QueryParameter(std::string_view key) const {
    const auto pair = FirstPair(query_, key);
    if (!pair) return std::nullopt;
    const size_t eq = pair->find('=');
    // A key without "=" gives an empty text, not an absent one. Only the first "=" splits, so
    // "a=b=c" gives "b=c".
    return eq == std::string_view::npos ? std::string() : Decode(pair->substr(eq + 1), true);
}

bool Uri::HasQueryValue(std::string_view key) const {
    const auto pair = FirstPair(query_, key);
    return pair && pair->find('=') != std::string_view::npos;
}

bool IsWebAddress(std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F) return false;
    }
    const Uri uri = Uri::Parse(std::string(text));
    const std::string scheme = Lower(uri.Scheme());
    if (scheme != "http" && scheme != "https") return false;
    if (uri.IsOpaque() || uri.SchemeSpecificPart().substr(0, 2) != "//") return false;
    return !uri.Host().empty();
}

}  // namespace android
