/*
 * Runs the save feature against a prepared folder and checks what is on disk afterwards. One test
 * plants symbolic links at the paths used for saving, loads and saves twice, then checks both the
 * save files and the link's target. The other makes a write fail midway and compares the document
 * with the copy read before the attempt.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "tests/framework/save/SaveHarness.h"

using namespace savetest;

namespace {

unsigned Mode(const fs::path& p) {
    // lstat describes a link itself, not its target, so a link left at main.state can't pass for a
    // regular file with the expected mode. The mask drops the file type bits, and a missing path
    // gives 0.
    struct stat info {};
    return ::lstat(p.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

TEST(SaveHostile, LinksInTheSaveFilesPlacesLeaveTheirTargetsUntouched) {
    const struct {
        const char* planted;
        const char* mainText;  // written as main.state first, when set
        SaveStatus status;
        bool damagedIsTheLink;
    } cases[] = {
        {"main.state", nullptr, SaveStatus::Corrupted, true},  // a damaged document, never read through
        {"main.state.backup", nullptr, SaveStatus::NotFinded, false},
        {"main.state.damaged", "damaged", SaveStatus::Corrupted, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planted);
        TestDevice device;
        TempDir outside;
        const fs::path victim = outside.path / "victim";
        WriteFile(victim, "victim's own text");
        // Sets the mode exactly, whatever the umask, so the later check for 0644 also notices a
        // mode change made through the link.
        fs::permissions(victim, fs::perms(0644), fs::perm_options::replace);
        if (c.mainText != nullptr) WriteFile(device.Main(), c.mainText);
        fs::create_symlink(victim, device.dir.path / c.planted);

        World world;
        world.Init();
        EXPECT_TRUE(world.succeeded);
        EXPECT_EQ(world.save->SaveStatus(), c.status);
        int failed = 0;
        world.save->onSaveFailed.Add([&] { ++failed; });
        world.save->Save();
        // The first save may find no main.state; the second has to replace the one just written.
        world.save->Save();
        EXPECT_EQ(failed, 0);
        EXPECT_FALSE(fs::is_symlink(device.Main()));
        EXPECT_EQ(Mode(device.Main()), 0600u);
        // symlink_status doesn't follow links, so even a link with a missing target would count as
        // present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(device.Staging())));
        EXPECT_EQ(fs::is_symlink(device.Damaged()), c.damagedIsTheLink);  // a link is moved aside itself
        if (c.mainText != nullptr) {
            EXPECT_EQ(ReadFile(device.Damaged()), c.mainText);
        }
        EXPECT_EQ(ReadFile(victim), "victim's own text");
        EXPECT_EQ(Mode(victim), 0644u);
    }
}

TEST(SaveHostile, ASaveOnAFullDiskLeavesTheOldDocumentAndNoStagingFile) {
    TestDevice device;
    {
        // This world ends with the block, leaving a valid document for the next one to load.
        World world;
        world.Init();
        world.save->Save();
    }
    const std::string good = ReadFile(device.Main());
    World world;
    world.Init();
    // 65536 characters of filler make the document much larger than the 8192-byte limit set below,
    // so the write can't complete.
    world.rate->value = {{"filler", std::string(1 << 16, 'x')}};
    int failed = 0;
    world.save->onSaveFailed.Add([&] { ++failed; });
    {
        // The file size limit stands in for a full disk: the write stops part-way.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        // Only the soft limit is lowered, so the process may raise it again without special
        // rights.
        limit.rlim_cur = 8192;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        world.save->Save();
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ReadFile(device.Main()), good);
    EXPECT_FALSE(fs::exists(device.Staging()));
}
