#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace android {

// A parsed URI reference, read the way Android's own parser reads it: a scheme before the
// first ":" (when no "/", "?" or "#" comes earlier), an opaque part ("mailto:a@b") or a
// hierarchical one (authority, path, query), and a fragment. Parsing never fails.
class Uri {
public:
    Uri() = default;
    static Uri Parse(std::string text);

    // Percent-encodes every byte except letters, digits and "-._~" (and those in `allow`).
    static std::string Encode(std::string_view text, std::string_view allow = {});
    // Decodes "%XX" escapes; a malformed escape stays as it is. "+" becomes a blank only when asked.
    static std::string Decode(std::string_view text, bool plusAsBlank = false);

    const std::string& ToString() const { return text_; }
    // Empty for a relative reference.
    const std::string& Scheme() const { return scheme_; }
    bool IsOpaque() const { return opaque_; }
    // Everything between the scheme's ":" and the fragment, still encoded.
    const std::string& SchemeSpecificPart() const { return ssp_; }
    const std::string& Authority() const { return authority_; }
    std::string Host() const;
    const std::string& Path() const { return path_; }
    // The query without its "?"; absent for an opaque URI or when there is no "?".
    const std::optional<std::string>& EncodedQuery() const { return query_; }
    std::optional<std::string> Query() const;
    // The first value of that key in the query, decoded ("+" as a blank); absent when missing.
    std::optional<std::string> QueryParameter(std::string_view key) const;
    // Whether the first parameter of that key carries a value ("key=..."; "key" alone does not).
    bool HasQueryValue(std::string_view key) const;
    const std::optional<std::string>& Fragment() const { return fragment_; }

    bool operator==(const Uri& other) const { return text_ == other.text_; }

private:
    std::string text_;
    std::string scheme_;
    std::string ssp_;
    std::string authority_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
    bool opaque_ = false;
};

// True for an absolute "http" or "https" address with a host and no blank or control character,
// the only kind handed to a desktop URL opener.
bool IsWebAddress(std::string_view text);

}  // namespace android
