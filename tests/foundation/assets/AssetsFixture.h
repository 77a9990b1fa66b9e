/*
 * Gives each asset test its own folder, an engine working in it and the main bundle cache set up
 * afresh. A derived fixture that overrides SetUp must call this one first, because objects can
 * only be created once the engine exists. Time moves only when a test calls Frames.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/bundles/BundleCache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Screen.h"

// An engine on a fresh data folder; frames are driven by hand. Built bundles live in
// TEST_BUNDLES_DIR ("<dir>/test_bundles"), joined to the loader's base as "test_bundles/<file>".
class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name together make the folder unique, so tests running side by side do
        // not touch each other's files.
        dir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "assets" /
              (std::string(info->test_suite_name()) + "." + info->name());
        // Clears what an interrupted run may have left behind, since TearDown would not have been
        // reached then.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::EngineOptions options;
        options.dataDir = dir / "data";
        options.assetsDir = dir / "assets";
        options.realtimeClock = clock;
        engine = std::make_unique<engine::Engine>(options);
        engine::Screen::SetSize(1080, 1920);
        bundles::BundleCache::Main().SetRoot({});  // the engine's data folder
        bundles::BundleCache::Main().SetDownloader(bundles::MakeHttpDownloader());
    }
    void TearDown() override {
        // The engine goes before the folder it works in is deleted.
        engine.reset();
        std::filesystem::remove_all(dir);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Tick(1.0 / 60.0);
    }
    // Relies on TEST_BUNDLES_DIR having no trailing slash: the parent of "/x/test_bundles" is
    // "/x", but that of "/x/test_bundles/" is "/x/test_bundles", and the folder name would then
    // appear twice in the joined path.
    static std::string BundlesBase() { return std::filesystem::path(TEST_BUNDLES_DIR).parent_path().string(); }

    std::filesystem::path dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::Engine> engine;
    engine::LogCapture log;
};
