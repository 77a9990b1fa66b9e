/*
 * Runs the offline doubles with no server behind them and checks the outcome each one reports. The
 * time module is driven by a real engine against a loopback port that refuses connections, so its
 * answer may come only after some frames. The other two doubles answer inside the call, so their
 * tests tick no frames.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/framework/doubles/OfflineServices.h"
#include "platform/engine/Engine.h"

namespace {

// A loopback port with nothing listening: connections to it are refused.
int RefusingPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port. getsockname reads back which one, and since the
    // socket is closed without listening, a later connection finds nobody there.
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Subscribes before Validate, so an event raised inside that call is caught too and the loop is
// then skipped. An empty result means that no event came within 600 frames, which is 10 s of
// engine time.
std::optional<ChronometerEventType> ValidateOnce(const TimeModuleParams& params) {
    engine::Engine engine;
    OfflineTimeModule clock([] { return int64_t{1700000000}; });
    clock.Init(params);
    std::optional<ChronometerEventType> outcome;
    clock.AddChronometerUpdate([&](const ChronometerEventArgs& args) { outcome = args.eventType; });
    clock.Validate();
    for (int frame = 0; frame < 600 && !outcome; ++frame) {
        engine.Tick(1.0 / 60.0);
        if (!outcome) ::usleep(2000);  // a real loopback socket answers in real time
    }
    return outcome;
}

TEST(OfflineTimeModule, ARefusedTimeEndpointFailsUnlessOfflinePlayIsAllowed) {
    TimeModuleParams params;
    params.url = "http://127.0.0.1:" + std::to_string(RefusingPort()) + "/api/gettime";
    params.workWithoutInternet = false;
    EXPECT_EQ(ValidateOnce(params), ChronometerEventType::ServerNotAvailable);
    params.workWithoutInternet = true;
    EXPECT_EQ(ValidateOnce(params), ChronometerEventType::ValidatedOffline);
    params.url.clear();  // the shipped placeholder: no server at all
    EXPECT_EQ(ValidateOnce(params), ChronometerEventType::ValidatedOffline);
}

TEST(OfflineOVRA, StartsWithAKeyAndNeverClaimsAPrivacySignUp) {
    OfflineOVRA ovra;
    int64_t code = 0;
    ovra.SignUpPrivacyPolicy("p", "de", nullptr, [&](int64_t c, const std::string&) { code = c; });
    EXPECT_EQ(code, -1);
    OVRAConfiguration configuration;
    ovra.Start(&configuration, nullptr, [&](int64_t c, const std::string&) { code = c; });
    EXPECT_EQ(code, 2);
    ovra.Start(nullptr, nullptr, [&](int64_t c, const std::string&) { code = c; });
    // Code 2 is for a configuration without a key, 3 for no configuration at all.
    EXPECT_EQ(code, 3);
    configuration.apiKey = "k";
    bool started = false;
    ovra.Start(&configuration, [&] { started = true; }, nullptr);
    EXPECT_TRUE(started);
    EXPECT_FALSE(ovra.GetFile("core_defaults.json").has_value());
}

TEST(OfflineClans, TheSavedStateComesBackUnchanged) {
    OfflineClansService service;
    IClanCore* core = service.Init({});
    core->InitState(nlohmann::ordered_json{{"clan", 7}});
    EXPECT_EQ(core->ToJson(), (nlohmann::ordered_json{{"clan", 7}}));
    // A second Init hands back the same core, so state read earlier is not lost.
    EXPECT_EQ(service.Init({}), core);
}

}  // namespace
