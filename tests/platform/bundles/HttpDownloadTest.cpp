/*
 * Runs one bundle through the whole download path against a loopback server. Four loads of the
 * same address and version share one cache: the first two get answers that must be refused, the
 * third stores the bundle and the fourth is served without a request. The order matters, since
 * each load relies on the cache state the one before it left.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/bundles/BundleCache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/HttpClient.h"
#include "tests/fixtures/FakeServer.h"

namespace fs = std::filesystem;

namespace {

// The real downloader over loopback, inside an engine whose frames pump the bundles and the network.
TEST(HttpDownloadTest, DownloadsThroughTheRequestLayerAndRefusesBadAnswers) {
    const fs::path dir = fs::path(DELVMAR_BINARY_DIR) / "test-tmp" / "bundles-http";
    fs::remove_all(dir);
    engine::EngineOptions options;
    options.dataDir = dir / "data";
    options.realtimeClock = std::make_shared<engine::ManualClock>();
    engine::Engine engine(options);
    engine::LogCapture log;
    bundles::BundleCache cache;  // the HTTP downloader, rooted in the engine's data folder
    EXPECT_EQ(cache.Root(), dir / "data" / "BundleCache");

    std::ifstream in(fs::path(TEST_BUNDLES_DIR) / "good.bundle", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    fixtures::FakeServer server;
    // Answers come out in queue order, one per load; a retry inside a load would shift them and
    // break the request count of 3 below.
    server.Enqueue("/b.bundle", fixtures::Answer::Text(500, "busy"));
    server.Enqueue("/b.bundle", fixtures::Answer::Text(200, "<html>oops</html>", "text/html"));
    server.Enqueue("/b.bundle", fixtures::Answer::Text(200, good, "application/octet-stream"));
    const std::string url = server.Url("/b.bundle");

    auto run = [&] {
        auto load = cache.LoadFromCacheOrDownload(url, 1);
        // Gives up after 500 rounds, about 5 seconds if every wait takes its full 10 ms, so a
        // stuck load fails the test instead of hanging it.
        for (int i = 0; i < 500 && !load->IsDone(); ++i) {
            engine.Tick(1.0 / 60.0);
            net::HttpClient::Main().Wait(std::chrono::milliseconds(10));
        }
        return load;
    };
    auto refused = run();
    ASSERT_TRUE(refused->IsDone());
    EXPECT_NE(refused->Error().find("Download of bundle " + url + " failed"), std::string::npos) << refused->Error();
    auto garbled = run();
    EXPECT_NE(garbled->Error().find("is damaged"), std::string::npos) << garbled->Error();
    // A damaged body must leave no file behind, or the next load of version 1 would find it and
    // not ask the server again.
    EXPECT_FALSE(fs::exists(cache.CachedFile(url, 1)));
    auto loaded = run();
    ASSERT_TRUE(loaded->Bundle()) << loaded->Error();
    EXPECT_EQ(loaded->Bundle()->Name(), "good");
    EXPECT_TRUE(fs::exists(cache.CachedFile(url, 1)));
    EXPECT_EQ(server.RequestCount(), 3u);
    auto cached = run();  // same version: no request
    EXPECT_TRUE(cached->Bundle());
    EXPECT_EQ(server.RequestCount(), 3u);
}

}  // namespace
