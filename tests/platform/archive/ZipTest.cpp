/*
 * Writes small archives with ZipWriter and reads them back with ZipReader, checking the entry
 * list, the streamed data and the error texts. Both report failure through their return value and
 * put the reason in a string the caller passes in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/archive/Zip.h"
#include "tests/framework/ScratchDir.h"

namespace {

using archive::ZipReader;
using archive::ZipWriter;

TEST(ZipReader, ListsEntriesInOrderWithTheirKindsAndStreamsDataInBufferSizedPieces) {
    testsupport::ScratchDir dir{"delvmar-zip-"};
    const std::string path = (dir.path / "a.zip").string();
    // Two full buffers and 17 bytes more, so the data cannot arrive in fewer than three pieces.
    const std::string big(ZipReader::kBufferSize * 2 + 17, 'x');
    std::string error;
    // The entry "../up.txt" is listed under its name unchanged. The reader does not judge names,
    // so code that unpacks entries has to check them itself.
    ASSERT_TRUE(ZipWriter::Write(path, {{"Resources/", ""}, {"Resources/big.json", big}, {"link", "target", true},
                                        {"../up.txt", "u", false, true}},
                                 error))
        << error;
    auto reader = ZipReader::Open(path, "", error);
    ASSERT_TRUE(reader) << error;
    struct Expected {
        const char* name;
        bool directory, symlink;
    };
    const Expected expected[] = {{"Resources/", true, false}, {"Resources/big.json", false, false},
                                 {"link", false, true}, {"../up.txt", false, false}};
    ASSERT_EQ(reader->Entries().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(reader->Entries()[i].name, expected[i].name);
        EXPECT_EQ(reader->Entries()[i].isDirectory, expected[i].directory);
        EXPECT_EQ(reader->Entries()[i].isSymlink, expected[i].symlink);
    }
    std::string data;
    std::vector<size_t> pieces;
    // The size limit is inclusive: exactly big.size() bytes pass, and a limit one byte lower fails
    // below.
    ASSERT_TRUE(reader->Read(reader->Entries()[1], big.size(),
                             [&](const char* p, size_t n) {
                                 pieces.push_back(n);
                                 data.append(p, n);
                                 // Returning true asks for the next piece; false ends the read as
                                 // a failure.
                                 return true;
                             },
                             error));
    EXPECT_EQ(data, big);
    for (size_t n : pieces) EXPECT_LE(n, ZipReader::kBufferSize);
    // Longer than allowed, or a sink that stops: a failure with its reason.
    EXPECT_FALSE(reader->Read(reader->Entries()[1], big.size() - 1, [](const char*, size_t) { return true; }, error));
    EXPECT_NE(error.find("larger than"), std::string::npos);
    EXPECT_FALSE(reader->Read(reader->Entries()[1], big.size(), [](const char*, size_t) { return false; }, error));
}

TEST(ZipReader, AFileThatIsNotAnArchiveOrMissingIsRefusedWithAReason) {
    testsupport::ScratchDir dir{"delvmar-zip-"};
    const auto junk = dir.path / "junk.zip";
    { std::ofstream(junk) << "not a zip at all"; }
    // One path exists with the wrong content, the other does not exist; both must give no reader
    // and a reason.
    for (const auto& path : {junk, dir.path / "missing.zip"}) {
        std::string error;
        EXPECT_FALSE(ZipReader::Open(path.string(), "", error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
