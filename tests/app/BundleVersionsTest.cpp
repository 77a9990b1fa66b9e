/*
 * Tests app::BundleVersion on real files in a temporary folder. The version must equal the content
 * hash with or without a folder of stored keys, and must follow the content even when size and
 * modification time stay the same. Key files are also damaged on purpose, to show that the right
 * hash still comes back. Most calls pass nanoseconds(0) so that a file written a moment ago is
 * keyed at once; the last test uses the default to show that it is not.
 */
#include "app/BundleVersions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using std::chrono::nanoseconds;

class BundleVersionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart; leftovers under the
        // same name are removed first.
        root = fs::temp_directory_path() / ("delvmar_bundle_versions_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        file = root / "core_x2.bundle";
        keys = root / "keys";
    }
    void TearDown() override { fs::remove_all(root); }

    void Write(const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    // Puts the modification time back where it was: only the change time can tell.
    void SetModified(const timespec& when) {
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
    timespec Modified() {
        struct stat st{};
        ::stat(file.c_str(), &st);
        return st.st_mtim;
    }
    // A keys folder that does not exist sets ec and counts as 0 instead of throwing.
    size_t KeyCount() {
        std::error_code ec;
        size_t n = 0;
        for (auto it = fs::directory_iterator(keys, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
        return n;
    }

    fs::path root, file, keys;
};

TEST_F(BundleVersionsTest, TheVersionIsTheContentHashWithOrWithoutAKey) {
    Write("archive bytes");
    const uint32_t hash = app::BundleContentHash(file);
    // 1 is the answer for a missing file, so the hash must differ from it for the last check here
    // to mean something.
    EXPECT_NE(hash, 1u);
    EXPECT_EQ(app::BundleVersion(file, {}, nanoseconds(0)), hash);
    EXPECT_EQ(app::BundleVersion(file, keys, nanoseconds(0)), hash);
    EXPECT_EQ(KeyCount(), 1u);
    EXPECT_EQ(app::BundleVersion(file, keys, nanoseconds(0)), hash);  // from the key
    EXPECT_EQ(app::BundleVersion(root / "missing.bundle", keys, nanoseconds(0)), 1u);
}

TEST_F(BundleVersionsTest, AChangeOfTheSameSizeAndModificationTimeIsStillNoticed) {
    Write("archive AAAA");
    const timespec modified = Modified();
    const uint32_t first = app::BundleVersion(file, keys, nanoseconds(0));
    ASSERT_EQ(KeyCount(), 1u);
    // Both texts are 12 bytes long, so once the modification time is put back neither it nor the
    // size gives the change away.
    Write("archive BBBB");
    SetModified(modified);
    const uint32_t second = app::BundleVersion(file, keys, nanoseconds(0));
    EXPECT_NE(second, first);
    EXPECT_EQ(second, app::BundleContentHash(file));
}

TEST_F(BundleVersionsTest, AFileReplacedByAnotherIsNoticed) {
    Write("archive one");
    const uint32_t first = app::BundleVersion(file, keys, nanoseconds(0));
    const fs::path other = root / "other";
    std::ofstream(other, std::ios::binary) << "archive two";
    // The rename puts a different file under the same path, again with a text of equal length.
    fs::rename(other, file);
    EXPECT_NE(app::BundleVersion(file, keys, nanoseconds(0)), first);
}

TEST_F(BundleVersionsTest, ADamagedKeyIsNoKey) {
    Write("archive bytes");
    const uint32_t hash = app::BundleVersion(file, keys, nanoseconds(0));
    ASSERT_EQ(KeyCount(), 1u);
    const fs::path key = fs::directory_iterator(keys)->path();
    // Covers an empty key, one too short, one of the right 72 bytes with wrong content, and one
    // too long. The size printed on failure tells which it was.
    for (const std::string& damage : {std::string(), std::string("short"), std::string(72, '\xff'), std::string(200, 'k')}) {
        std::ofstream(key, std::ios::binary | std::ios::trunc) << damage;
        EXPECT_EQ(app::BundleVersion(file, keys, nanoseconds(0)), hash) << damage.size();
    }
    // A key of the right shape whose check does not match its version is refused too.
    std::string bytes;
    {
        app::BundleVersion(file, keys, nanoseconds(0));  // a sound key again
        std::ifstream in(key, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(bytes.size(), 72u);
    // XOR with a non-zero value changes the byte whatever it held, and the length stays 72, so the
    // size cannot give the damage away.
    bytes[64] ^= 0x5a;  // the stored version
    std::ofstream(key, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(app::BundleVersion(file, keys, nanoseconds(0)), hash);
}

// Without the third argument the default age limit applies: the hash is still right, but no key is
// written for so fresh a file.
TEST_F(BundleVersionsTest, AFileChangedJustNowIsNotKeyed) {
    Write("archive bytes");
    EXPECT_EQ(app::BundleVersion(file, keys), app::BundleContentHash(file));
    EXPECT_EQ(KeyCount(), 0u);
}

}  // namespace
