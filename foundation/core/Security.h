#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace Korvel::Utils {

// Hashing, signing keys and Base64 that every signing and integrity rule builds on.
class Security {
public:
    // standart: as produced (upper case).
    enum class MD5Format { standart = 0, upper = 1, lower = 2 };

    // 32 hex digits of the MD5 of the text's UTF-8 bytes.
    static std::string GetMD5Hash(std::string_view input, MD5Format format);
    // The same for the parts' text joined, without joining them.
    static std::string GetMD5HashOfParts(std::initializer_list<std::string_view> parts, MD5Format format);

    // File signature: "{randKey}-{md5(randKey + secret + md5hex(file))}", all lower case.
    // Empty when the file cannot be opened or read.
    static std::optional<std::string> GetMD5Hash(std::string_view randKey, std::string_view secret,
                                                 const std::string& filePath);

    // Six lower-case hex digits from a cryptographically secure source.
    static std::string GetRandKey();

    // A random (version 4) UUID: 36 characters, lower-case hex digits in groups of 8-4-4-4-12.
    static std::string NewUuid();

    // Ordinal, case-sensitive.
    static bool EqualHashes(std::string_view a, std::string_view b) { return a == b; }

    // Standard alphabet with "=" fill, no line breaks.
    static std::string ToBase64(std::string_view text);
    // The same, appended to out.
    static void AppendBase64(std::string_view text, std::string& out);

    // Empty when the text is not valid Base64 (blanks and line breaks are skipped).
    static std::optional<std::string> FromBase64(std::string_view base64);
};

}  // namespace Korvel::Utils
