// The program as a process: its command line, its "ready" line, the body limit of the HTTP layer
// and its stop on SIGTERM.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

#include "tests/servers/ServerTestKit.h"
#include "tests/servers/ServersProcess.h"

namespace servers_test {
namespace {

// Runs the server binary as a real process and checks it from outside by exit codes, its ready
// line, HTTP answers and the files it leaves. The first test passes command lines that must end at
// once, the second starts a server, sends it requests and stops it with SIGTERM. Each uses its own
// temporary folder.
TEST(Process, TheCommandLineIsCheckedBeforeAnythingStarts) {
    struct Case {
        std::string args;
        int code;
    };
    const std::string settings = ServersProcess::DefaultSettings();
    TempDir dir;
    const std::string data = " --data " + dir.Path() + "/d";
    // Only --help may end with 0; the others must give 2. They cover missing options, a port above
    // 65535, an unknown option and an unreadable settings file.
    for (const Case& c : {Case{"--help", 0}, Case{"", 2}, Case{data, 2}, Case{data + " --settings " + settings + " --port 70000", 2},
                          Case{data + " --settings " + settings + " --what", 2}, Case{data + " --settings /nonexistent", 2},
                          // The shipped settings carry no secrets: the servers refuse to sign with empty ones.
                          Case{data + " --settings " + std::string(DELVMAR_SOURCE_DIR) + "/assets/settings/settings.json", 2}}) {
        SCOPED_TRACE(c.args);
        const int status = std::system((std::string(DELVMAR_SERVERS_BINARY) + " " + c.args + " > /dev/null 2>&1").c_str());
        EXPECT_EQ(WEXITSTATUS(status), c.code);
    }
    // The cases with --data all name this folder, so one check after the loop covers them
    // together.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/d/servers.sqlite")) << "a refused start made a database";
}

TEST(Process, ReadyOnLoopbackRefusesBigBodiesAndStopsOnSigterm) {
    TempDir dir;
    ServersProcess server(dir.Path() + "/data");
    ASSERT_TRUE(server.Start()) << server.ReadyLine();
    EXPECT_NE(server.ReadyLine().find("delvmar_servers ready: http://127.0.0.1:"), std::string::npos);
    EXPECT_NE(server.ReadyLine().find("/clans"), std::string::npos);
    // With the "code=" prefix the body is 15 bytes over the limit.
    const std::string big = "code=" + std::string(servers::kMaxBodyBytes + 10, 'x');
    EXPECT_EQ(Post(server.BaseUrl(), "/ovra/code/use", big).status, 413);
    // An answer here also shows that the server goes on serving after it refused the big body.
    EXPECT_EQ(Get(server.BaseUrl(), "/nothing/here").status, 404);
    const auto answer = Get(server.BaseUrl(), "/clock/api/gettime?rand_key=42");
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("\"out_key\""), std::string::npos);
    server.Kill(SIGTERM);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/data/servers.sqlite"));
    // The mask keeps just the nine permission bits. The folder must be 0700 and the database 0600,
    // so other users of the machine can read neither.
    EXPECT_EQ(std::filesystem::status(dir.Path() + "/data").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(dir.Path() + "/data/servers.sqlite").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace servers_test
