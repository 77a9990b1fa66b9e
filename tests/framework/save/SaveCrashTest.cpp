#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "tests/framework/save/SaveHarness.h"

using namespace savetest;

namespace {

// Document n: its number and a filler whose size grows with n (up to about 64 KB, then again).
ordered_json Payload(int64_t n) {
    size_t size = 512 + static_cast<size_t>(n % 64) * 1024;
    std::string filler(size, 'a');
    for (size_t i = 0; i < size; ++i) filler[i] = static_cast<char>('a' + (n * 31 + static_cast<int64_t>(i) * 7) % 26);
    return ordered_json{{"n", n}, {"filler", filler}};
}

// The child: saves documents n, n+1, ... until it is killed. It tells the parent once it has
// loaded, so the kills land among the saves and not in the start-up.
[[noreturn]] void SaveForever(int64_t first, int ready) {
    {
        World world;
        world.Init();
        FakeSaveable game("game", 0);
        world.Provider().SetSaveable(&game);
        world.save->PostInit();
        char byte = 1;
        if (::write(ready, &byte, 1) != 1) ::_exit(2);
        for (int64_t n = first;; ++n) {
            world.rate->value = Payload(n);
            game.data = n;
            world.save->Save();
        }
    }
    ::_exit(0);
}

// Never leaves a child running when an assertion ends the test early.
struct ChildGuard {
    pid_t pid = -1;
    ~ChildGuard() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

void SleepMicroseconds(long micros) {
    timespec pause{micros / 1000000, (micros % 1000000) * 1000};
    while (::nanosleep(&pause, &pause) != 0) {
    }
}

}  // namespace

// The child process is killed at random moments while it writes; every time, a fresh load finds a
// complete document, and it is one the child wrote.
TEST(SaveCrash, KilledWhileSavingAlwaysLeavesAValidDocument) {
    TestDevice device;
    {
        World world;
        world.Init();
        world.rate->value = Payload(0);
        world.save->Save();
    }
    std::mt19937 random(20240607);
    std::uniform_int_distribution<long> delay(0, 15000);
    int64_t last = 0;
    int advanced = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int kill = 0; kill < 200; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        ::fflush(nullptr);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            SaveForever(last + 1, ready[1]);
        }
        ChildGuard guard{child};
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        SleepMicroseconds(delay(random));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        guard.pid = -1;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own at kill " << kill;

        World world;
        world.Init();
        ASSERT_EQ(world.save->SaveStatus(), SaveStatus::Valid) << "kill " << kill;
        ASSERT_EQ(world.rate->loaded.size(), 1u);
        const ordered_json& part = world.rate->loaded[0];
        ASSERT_TRUE(part.contains("n"));
        int64_t n = part["n"].get<int64_t>();
        ASSERT_EQ(part, Payload(n)) << "kill " << kill << " found a document nobody wrote";
        ASSERT_GE(n, last) << "kill " << kill << " went back to an older document";
        auto* game = world.Provider().GetSaveDataByKey("game");
        if (n > 0) {
            ASSERT_NE(game, nullptr);
            EXPECT_EQ(game->data, n);
        }
        advanced += n > last;
        last = n;
        EXPECT_FALSE(fs::exists(device.Damaged()));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("last_document", static_cast<int>(last));
    RecordProperty("seconds", std::to_string(seconds));
    EXPECT_GT(advanced, 0) << "the child never finished a document";
    EXPECT_LT(seconds, 90.0);
}
