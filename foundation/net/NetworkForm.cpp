/*
 * Turns JSON request data into flat text pairs for a form, and makes masked texts of data and
 * addresses for reports. Flatten walks the top level only: arrays spread into indexed names,
 * objects become one JSON text, and other values go through ValueText. IsSecretKey is the one test
 * for names to hide, shared by the masking functions. Masking works on copies, so the data to be
 * sent stays as it is.
 */
#include "foundation/net/NetworkForm.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "foundation/core/InvariantNumber.h"

namespace NetworkForm {
namespace {

// Text of an object field: its JSON, with the backslash before a quote dropped. A string value
// that holds "hi" in quotes is dumped with \"hi\" and goes out with "hi". ValueText keeps the
// backslashes, so the two differ for the same object.
std::string ObjectText(const nlohmann::ordered_json& object) {
    std::string text = InvariantNumber::DumpJson(object);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
            out.push_back('"');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Text of an array element: containers give the empty text rather than their JSON.
std::optional<std::string> ElementText(const nlohmann::ordered_json& element) {
    // Must come before ValueText, which would return the container's JSON.
    if (element.is_object() || element.is_array()) return std::string();
    return ValueText(element);
}

void MaskInPlace(nlohmann::ordered_json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // A secret name hides its whole value, containers included, so there is no need to go
            // deeper. Null stays null and still shows that the value was missing.
            if (IsSecretKey(it.key()) && !it.value().is_null())
                it.value() = kMask;
            else
                MaskInPlace(it.value());
        }
    } else if (value.is_array()) {
        for (auto& element : value) MaskInPlace(element);
    }
}

}  // namespace

std::optional<std::string> ValueText(const nlohmann::ordered_json& value) {
    switch (value.type()) {
        case nlohmann::ordered_json::value_t::string: return value.get<std::string>();
        // Booleans travel as "True" and "False", not as JSON's lower-case words.
        case nlohmann::ordered_json::value_t::boolean: return value.get<bool>() ? "True" : "False";
        case nlohmann::ordered_json::value_t::number_integer:
        case nlohmann::ordered_json::value_t::number_unsigned:
        case nlohmann::ordered_json::value_t::number_float: return InvariantNumber::FormatJsonValue(value);
        case nlohmann::ordered_json::value_t::object:
        case nlohmann::ordered_json::value_t::array: return InvariantNumber::DumpJson(value);
        // Null has no text, which callers can tell apart from an empty string.
        default: return std::nullopt;
    }
}

std::vector<Pair> Flatten(const nlohmann::ordered_json& data) {
    std::vector<Pair> pairs;
    if (!data.is_object()) return pairs;
    // Maps a name to its index in pairs, so a repeated name replaces the value but keeps the first
    // position. "a[0]": 1 followed by "a": [2] gives a single pair, "a[0]" with "2".
    std::unordered_map<std::string, size_t> place;
    auto put = [&](std::string key, std::optional<std::string> value) {
        if (auto it = place.find(key); it != place.end()) {
            pairs[it->second].value = std::move(value);
            return;
        }
        // size() is the new pair's index only until the push, and the key is copied here because
        // the next line moves it.
        place.emplace(key, pairs.size());
        pairs.push_back({std::move(key), std::move(value)});
    };
    for (auto it = data.begin(); it != data.end(); ++it) {
        const auto& value = it.value();
        if (value.is_array()) {
            // "ids": [7, 8] gives "ids[0]" with "7" and "ids[1]" with "8"; an empty array gives no
            // pair.
            for (size_t i = 0; i < value.size(); ++i)
                put(it.key() + "[" + std::to_string(i) + "]", ElementText(value[i]));
        } else if (value.is_object()) {
            put(it.key(), ObjectText(value));
        } else {
            put(it.key(), ValueText(value));
        }
    }
    return pairs;
}

bool IsSecretKey(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The words match anywhere in the name and in either case, so "monkey" and "author" count as
    // secret too.
    for (const char* word : {"key", "secret", "sig", "token", "password", "auth"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

std::string MaskedDump(const nlohmann::ordered_json& data) {
    nlohmann::ordered_json copy = data;
    MaskInPlace(copy);
    return InvariantNumber::DumpJson(copy);
}

std::string MaskedUrl(std::string_view url) {
    const size_t mark = url.find('?');
    if (mark == std::string_view::npos) return std::string(url);
    std::string out(url.substr(0, mark + 1));
    std::string_view query = url.substr(mark + 1);
    bool first = true;
    while (true) {
        const size_t amp = query.find('&');
        // Without a further "&", amp is npos and substr takes all that is left.
        const std::string_view pair = query.substr(0, amp);
        const size_t eq = pair.find('=');
        if (!first) out.push_back('&');
        first = false;
        // A pair without "=" is copied unchanged. "p?id=5&token=ab" keeps "p?id=5&token=" and gets
        // the mask in place of "ab".
        if (eq != std::string_view::npos && IsSecretKey(pair.substr(0, eq))) {
            out.append(pair.substr(0, eq + 1));
            out.append(kMask);
        } else {
            out.append(pair);
        }
        // Must come before remove_prefix: npos + 1 wraps to 0, so the query would not shrink and
        // the loop would not end.
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return out;
}

std::string ReportedValue(const std::optional<std::string>& key, const std::optional<std::string>& value) {
    // Checked first, so a missing value shows as missing even under a secret name.
    if (!value) return kNothing;
    if (key && IsSecretKey(*key)) return kMask;
    return *value;
}

}  // namespace NetworkForm
