/*
 * Computes MD5 digests as hex text, draws random keys and UUIDs from OpenSSL, and converts to and
 * from Base64. A digest runs through the same steps everywhere: NewMd5 opens a context, updates
 * feed it bytes, Finish closes it and ToReadable writes the 16 bytes as 32 digits. Base64 works
 * from two constant tables built at compile time, the only data that calls share. A missing digest
 * or random source throws std::runtime_error, while an unreadable file or bad Base64 gives an
 * empty optional.
 */
#include "foundation/core/Security.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace Korvel::Utils {
namespace {

using Digest = std::array<unsigned char, 16>;

// Releases the context with OpenSSL's own function on every way out, exceptions included.
struct CtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_MD_CTX, CtxDeleter>;

// The smart pointer takes the context before the checks, so a failed init still frees it as the
// exception leaves.
Ctx NewMd5() {
    Ctx ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 unavailable");
    return ctx;
}

Digest Finish(EVP_MD_CTX* ctx) {
    Digest out{};
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, out.data(), &len);
    return out;
}

std::string ToReadable(const Digest& digest, bool upper) {
    const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (unsigned char b : digest) {
        // High four bits first: the byte 0x3A gives "3a", or "3A" with upper.
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 0x0F]);
    }
    return out;
}

Digest Md5(std::string_view data) {
    auto ctx = NewMd5();
    EVP_DigestUpdate(ctx.get(), data.data(), data.size());
    return Finish(ctx.get());
}

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters for every 12 bits of input.
struct PairTable {
    std::array<char, 2 * 4096> chars{};
    // i is a 12-bit value: its upper six bits pick the first character and its lower six the
    // second. For i = 65 both are 1, so the pair is "BB".
    constexpr PairTable() {
        for (size_t i = 0; i < 4096; ++i) {
            chars[2 * i] = kAlphabet[i >> 6];
            chars[2 * i + 1] = kAlphabet[i & 63];
        }
    }
};
constexpr PairTable kPairs;

// The sextet of each character; 0xFF for characters outside the alphabet.
struct SextetTable {
    std::array<unsigned char, 256> values{};
    // Real sextets end at 63, so bit 0x80 is set only in the 0xFF marker and one bit test finds a
    // bad character.
    constexpr SextetTable() {
        for (auto& v : values) v = 0xFF;
        for (size_t i = 0; i < kAlphabet.size(); ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    }
};
constexpr SextetTable kSextets;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strict decoding: only alphabet characters and up to two "=" at the end.
std::optional<std::string> DecodeBase64(std::string_view in) {
    // Fill is required: "QQ==" passes and "QQ" is refused. Empty input passes and decodes to an
    // empty string, not to an empty optional.
    if (in.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    while (pad < 2 && pad < in.size() && in[in.size() - 1 - pad] == '=') ++pad;
    // At most two "=" are taken off. In "A===" the third one is then looked up as a character,
    // gets 0xFF and fails the decoding.
    const size_t n = in.size() - pad;
    // A lone sextet in the last group carries no whole byte.
    if (n % 4 == 1) return std::nullopt;
    const size_t whole = n / 4;
    const size_t rest = n % 4;
    // Two leftover characters carry one byte and three carry two: "QUI=" has whole = 0 and rest =
    // 3, so the size is 2.
    std::string out(whole * 3 + (rest == 0 ? 0 : rest - 1), '\0');
    const auto* src = reinterpret_cast<const unsigned char*>(in.data());
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    const auto& t = kSextets.values;
    for (size_t q = 0; q < whole; ++q, src += 4, dst += 3) {
        const unsigned a = t[src[0]], b = t[src[1]], c = t[src[2]], d = t[src[3]];
        // The OR keeps the 0x80 of a marker, so one test covers the four characters.
        if (((a | b | c | d) & 0x80) != 0) return std::nullopt;
        // Four sextets make 24 bits, which the casts below cut into three bytes: "TWFu" gives
        // "Man".
        const unsigned v = (a << 18) | (b << 12) | (c << 6) | d;
        dst[0] = static_cast<unsigned char>(v >> 16);
        dst[1] = static_cast<unsigned char>(v >> 8);
        dst[2] = static_cast<unsigned char>(v);
    }
    if (rest != 0) {
        unsigned v = 0;
        for (size_t k = 0; k < rest; ++k) {
            const unsigned s = t[src[k]];
            if (s & 0x80) return std::nullopt;
            v = (v << 6) | s;
        }
        // The bits below the last whole byte are dropped.
        if (rest == 2) {
            // Two sextets hold 12 bits, of which the upper eight count. "QQ==" gives v = 16 * 64 +
            // 16 = 1040, and 1040 >> 4 = 65, an "A".
            dst[0] = static_cast<unsigned char>(v >> 4);
        } else {
            // Three sextets hold 18 bits: the first byte lies above bit 10, the second above bit
            // 2. "QUI=" gives "AB".
            dst[0] = static_cast<unsigned char>(v >> 10);
            dst[1] = static_cast<unsigned char>(v >> 2);
        }
    }
    return out;
}

}  // namespace

// Only lower gives lower-case digits; standart and upper give the same text.
std::string Security::GetMD5Hash(std::string_view input, MD5Format format) {
    return ToReadable(Md5(input), format != MD5Format::lower);
}

std::optional<std::string> Security::GetMD5Hash(std::string_view randKey, std::string_view secret,
                                                const std::string& filePath) {
    std::error_code ec;
    // On POSIX systems an ifstream can open a directory, so directories are turned away first. The
    // error_code form keeps this check from throwing.
    if (std::filesystem::is_directory(filePath, ec)) return std::nullopt;
    std::ifstream file(filePath, std::ios::binary);
    if (!file) return std::nullopt;
    auto ctx = NewMd5();
    std::array<char, 8192> buf{};
    // The short last read sets the fail state and so ends the loop, but gcount still tells how
    // much arrived and those bytes are hashed first. A file of 10000 bytes goes in as 8192 and
    // then 1808.
    while (file) {
        file.read(buf.data(), buf.size());
        const auto got = file.gcount();
        if (got > 0) EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(got));
    }
    // A normal end of file sets eof and fail but not bad, so this catches real read errors and no
    // signature is made from part of a file.
    if (file.bad()) return std::nullopt;
    // The file's digest enters the second hash as lower-case hex text, not as raw bytes; a checker
    // has to build it the same way.
    const std::string fileHex = ToReadable(Finish(ctx.get()), false);
    std::string joined;
    joined.append(randKey).append(secret).append(fileHex);
    return std::string(randKey) + "-" + ToReadable(Md5(joined), false);
}

std::string Security::GetRandKey() {
    static constexpr char kKeyAlphabet[] = "0123456789abcdef";
    std::array<unsigned char, 6> bytes{};
    // One random byte per digit, of which the low four bits are used. As 16 divides 256, each
    // digit is equally likely.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("secure random source unavailable");
    std::string key;
    for (unsigned char b : bytes) key.push_back(kKeyAlphabet[b & 0x0F]);
    return key;
}

std::string Security::NewUuid() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("secure random source unavailable");
    // The masks clear only the bits that the standard fixes, which leaves 122 random ones: 0xA7
    // becomes 0x47 here, and 0xFF becomes 0xBF in the next line.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0F]);
    }
    return text;
}

// Feeding the parts in turn gives the digest of their joined text, so the borders leave no trace:
// "ab", "c" and "a", "bc" hash alike.
std::string Security::GetMD5HashOfParts(std::initializer_list<std::string_view> parts, MD5Format format) {
    auto ctx = NewMd5();
    for (std::string_view part : parts) EVP_DigestUpdate(ctx.get(), part.data(), part.size());
    return ToReadable(Finish(ctx.get()), format != MD5Format::lower);
}

std::string Security::ToBase64(std::string_view text) {
    std::string out;
    AppendBase64(text, out);
    return out;
}

// The text must not be a view into out, because the resize may move that buffer before the text is
// read.
void Security::AppendBase64(std::string_view text, std::string& out) {
    const size_t start = out.size();
    // Rounded up to whole groups: 5 bytes give (5 + 2) / 3 * 4 = 8 characters.
    out.resize(start + (text.size() + 2) / 3 * 4);
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    char* dst = out.data() + start;
    const char* pairs = kPairs.chars.data();
    size_t i = 0;
    for (; i + 3 <= text.size(); i += 3, src += 3, dst += 4) {
        const unsigned v = (unsigned{src[0]} << 16) | (unsigned{src[1]} << 8) | src[2];
        // Each half of the 24 bits is an index into the pair table. "Man" is 0x4D616E: 0x4D6 gives
        // "TW" and 0x16E gives "Fu".
        std::memcpy(dst, pairs + 2 * (v >> 12), 2);
        std::memcpy(dst + 2, pairs + 2 * (v & 0xFFF), 2);
    }
    const size_t rest = text.size() - i;
    // The absent bytes count as zero bits: "A" is 0x41, its sextets are 16 and 16, and the result
    // is "QQ==".
    if (rest == 1) {
        const unsigned v = unsigned{src[0]} << 16;
        dst[0] = kAlphabet[(v >> 18) & 63];
        dst[1] = kAlphabet[(v >> 12) & 63];
        dst[2] = '=';
        dst[3] = '=';
    } else if (rest == 2) {
        const unsigned v = (unsigned{src[0]} << 16) | (unsigned{src[1]} << 8);
        dst[0] = kAlphabet[(v >> 18) & 63];
        dst[1] = kAlphabet[(v >> 12) & 63];
        dst[2] = kAlphabet[(v >> 6) & 63];
        dst[3] = '=';
    }
}

std::optional<std::string> Security::FromBase64(std::string_view base64) {
    if (auto out = DecodeBase64(base64)) return out;
    // Blanks and line breaks may stand anywhere; only a text that fails with them is cleaned.
    bool blanks = false;
    for (char c : base64) blanks = blanks || IsBlank(c);
    if (!blanks) return std::nullopt;
    // The length and fill rules apply to what is left without blanks: "QU", a line break and "I="
    // are five characters, fail the first pass and decode as "QUI=" in the second.
    std::string clean;
    clean.reserve(base64.size());
    for (char c : base64)
        if (!IsBlank(c)) clean.push_back(c);
    return DecodeBase64(clean);
}

}  // namespace Korvel::Utils
