/*
 * Checks hashes, Base64, random keys, UUIDs and file signatures. Fixed results come from published
 * vectors, and where those are too few, OpenSSL and a plain decoder written here act as references
 * for generated input. Functions that can fail return an empty optional, which the tests check or
 * compare directly. Randomness cannot be compared with fixed values, so those tests look at form,
 * repeats and independence from the game's seed.
 */
#include "foundation/core/Security.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string_view>

namespace {

using Korvel::Utils::Security;

TEST(Security, Md5MatchesPublishedVectorsInEachCase) {
    // RFC 1321 test suite.
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"Привет", "8a669e9418750c81ab90ae159a8ec410"},  // UTF-8 bytes, two per Cyrillic letter
    };
    for (const auto& c : cases) {
        std::string upper = c.digest;
        // Only the hex letters change. The cast to unsigned char is needed because toupper is
        // undefined for negative char values.
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(Security::GetMD5Hash(c.input, Security::MD5Format::lower), c.digest) << c.input;
        EXPECT_EQ(Security::GetMD5Hash(c.input, Security::MD5Format::upper), upper) << c.input;
        EXPECT_EQ(Security::GetMD5Hash(c.input, Security::MD5Format::standart), upper) << c.input;
    }
    // The comparison is case-sensitive, so two hashes of the same data match only if both were
    // made in the same letter case.
    EXPECT_FALSE(Security::EqualHashes("d41d8cd98f00b204e9800998ecf8427e", "D495655882F9D46F63A4F23FEACB0C09"));
    EXPECT_TRUE(Security::EqualHashes("abc", "abc"));
}

TEST(Security, Base64MatchesPublishedVectorsBothWays) {
    // RFC 4648 section 10, plus UTF-8 text.
    const struct {
        const char* text;
        const char* base64;
    } cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"},
        {"é", "w6k="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Security::ToBase64(c.text), c.base64);
        EXPECT_EQ(Security::FromBase64(c.base64), c.text) << c.base64;
    }
    EXPECT_EQ(Security::FromBase64("Zm9v\r\nYmFy"), "foobar");  // line breaks are skipped
    // Refused for a length that is no multiple of four, a foreign character, more than two fill
    // characters, or a fill character followed by more data.
    for (const char* bad : {"Zm9", "Zm9v!", "====", "Zg=a", "Z===", "Zm9vY"})
        EXPECT_FALSE(Security::FromBase64(bad).has_value()) << bad;
    // The explicit length keeps the zero byte, which would otherwise end the text at once.
    const std::string binary("\x00\xff\x10", 3);
    EXPECT_EQ(Security::FromBase64(Security::ToBase64(binary)), binary);
}

TEST(Security, RandKeyIsSixLowerHexDigits) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const auto key = Security::GetRandKey();
        ASSERT_EQ(key.size(), 6u);
        for (char c : key) ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << key;
        seen.insert(key);
    }
    EXPECT_GT(seen.size(), 190u);  // 16^6 keys: repeats in 200 draws are rare
}

TEST(Security, RandKeysComeFromTheSecureSourceNotTheSeededGameRandom) {
    // Two runs with the game random seeded alike: the keys must still differ.
    auto keysOfARun = [] {
        engine::EngineOptions options;
        options.dataDir = std::filesystem::path(testing::TempDir()) / "h2_security_randkey";
        // Both runs use the same seed, so keys drawn from the game random would repeat exactly.
        options.randomSeed = 42;
        engine::Engine engine(options);
        engine::Random::Seed(42);
        std::string keys;
        // Four keys give 24 hex digits, or 96 bits, so two equal runs by chance are out of the
        // question in practice.
        for (int i = 0; i < 4; ++i) keys += Security::GetRandKey();
        return keys;
    };
    EXPECT_NE(keysOfARun(), keysOfARun());
}

TEST(Security, UuidsAreVersionFourInTheHyphenatedLowerCaseForm) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const auto id = Security::NewUuid();
        ASSERT_EQ(id.size(), 36u);
        for (size_t k = 0; k < id.size(); ++k) {
            const char c = id[k];
            // The hyphens split the 32 digits into groups of 8, 4, 4, 4 and 12.
            if (k == 8 || k == 13 || k == 18 || k == 23)
                ASSERT_EQ(c, '-') << id;
            else
                ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id;
        }
        // Position 14 is the first digit of the third group and holds the version.
        EXPECT_EQ(id[14], '4') << id;
        // The top two bits of this digit are fixed to 10 as the variant, which leaves 8, 9, a or
        // b.
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Security, FileSignatureIsStableAndTracksTheFileBytes) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "h2_security_sig";
    std::filesystem::create_directories(dir);
    const auto path = (dir / "data.bin").string();
    const auto write = [&](const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before it is hashed. Binary mode keeps the line end as one byte.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    write("hello file\n");
    const auto sig = Security::GetMD5Hash("a1b2c3", "s3cret", path);
    // The first argument stands readable before the hyphen, followed by 32 lower-case hex digits.
    EXPECT_EQ(sig, "a1b2c3-adbdc56e7d8cd7c5555e9c6e6a92ba30");
    EXPECT_EQ(Security::GetMD5Hash("a1b2c3", "s3cret", path), sig);

    // One letter differs and the length stays at 11 bytes, so only a hash of the content can
    // notice the change.
    write("hello filf\n");
    const auto changed = Security::GetMD5Hash("a1b2c3", "s3cret", path);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->substr(0, 7), "a1b2c3-");
    EXPECT_NE(changed, sig);
    // The second argument enters the digest too: the same file with another value gives another
    // signature.
    EXPECT_NE(Security::GetMD5Hash("a1b2c3", "other", path), changed);

    // A missing file and a directory give no value, so they cannot be mistaken for an empty file.
    EXPECT_FALSE(Security::GetMD5Hash("a1b2c3", "s3cret", (dir / "missing").string()).has_value());
    EXPECT_FALSE(Security::GetMD5Hash("a1b2c3", "s3cret", dir.string()).has_value());
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {
using Korvel::Utils::Security;

// The plain bit-by-bit decoder the table codec must agree with on every input.
std::optional<std::string> ReferenceFromBase64(std::string_view base64) {
    // Blanks go first because the length rule counts only what remains: "Zm9v\r\nYmFy" has eight
    // such characters.
    std::string clean;
    for (char c : base64)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean.push_back(c);
    if (clean.size() % 4 != 0) return std::nullopt;
    // At most two fill characters are taken off the end. A third stays in the data and fails the
    // alphabet lookup, which refuses "====". The size test in the loop keeps the index in range
    // for empty input.
    size_t pad = 0;
    while (pad < 2 && pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (size_t k = 0; k < clean.size() - pad; ++k) {
        const size_t v = alphabet.find(clean[k]);
        if (v == std::string::npos) return std::nullopt;
        // Each character adds six bits, and a byte is taken as soon as eight are waiting. For
        // "Zg==" the values 25 and 32 give 25 * 64 + 32 = 1632 in 12 bits, and 1632 >> 4 = 102,
        // which is 'f'. Older bits run off the top of the unsigned value, which is well defined,
        // and the mask hides the rest.
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    if ((clean.size() - pad) % 4 == 1) return std::nullopt;
    // Bits left over at the end are dropped without a check, so "Zh==" also decodes to "f". The
    // table codec has to agree on that as well.
    return out;
}

TEST(Security, Base64AgreesWithOpenSslAndThePlainDecoderOnEveryLength) {
    std::mt19937 random(7);
    // Consecutive lengths cover all three remainders of a division by 3, and so zero, one and two
    // fill characters.
    for (size_t length = 0; length < 300; ++length) {
        std::string bytes(length, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        // OpenSSL writes four characters for each started group of three bytes plus a closing
        // zero. The 8 extra leave room for a partial group and that zero; the returned length
        // excludes it, so the resize trims the rest.
        std::string expected(length / 3 * 4 + 8, '\0');
        expected.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(expected.data()),
                                                            reinterpret_cast<const unsigned char*>(bytes.data()),
                                                            static_cast<int>(length))));
        ASSERT_EQ(Security::ToBase64(bytes), expected) << length;
        // The prefix shows that appending keeps what the buffer already holds.
        std::string appended = "tag";
        Security::AppendBase64(bytes, appended);
        ASSERT_EQ(appended, "tag" + expected) << length;
        ASSERT_EQ(Security::FromBase64(expected), bytes) << length;
    }
    // Texts near Base64, with fill, blanks and foreign characters in any place.
    const std::string pieces = "AZaz09+/==== \r\n\t!-_.QUJD";
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 14, ' ');
        for (char& c : text) c = pieces[random() % pieces.size()];
        ASSERT_EQ(Security::FromBase64(text), ReferenceFromBase64(text)) << '"' << text << '"';
    }
}

TEST(Security, Md5OfPartsIsTheMd5OfTheJoinedText) {
    const std::string joined = "Zm9vYmFy" + std::string("constant") + "salt";
    // Parts are joined without a separator, so only the joined text counts: "ab" and "c" hash like
    // "a" and "bc".
    for (auto format : {Security::MD5Format::upper, Security::MD5Format::lower})
        EXPECT_EQ(Security::GetMD5HashOfParts({"Zm9vYmFy", "constant", "salt"}, format),
                  Security::GetMD5Hash(joined, format));
    // No parts at all count as empty text, not as an error.
    EXPECT_EQ(Security::GetMD5HashOfParts({}, Security::MD5Format::upper), Security::GetMD5Hash("", Security::MD5Format::upper));
}

}  // namespace
