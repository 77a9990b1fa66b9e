/*
 * Gives each test an engine on a fresh folder named after the test, with a clock moved by hand,
 * plus a shared list for life-cycle steps. SetUp clears the folder and starts the engine, Frames
 * ticks it, and Restart replaces it over the same files and clock, so a test can see what was
 * kept.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

// An engine on a fresh data folder under the build tree; frames are driven by hand.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "engine" /
               (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Start();
    }
    void TearDown() override { engine_.reset(); }

    engine::EngineOptions Options() const {
        engine::EngineOptions o;
        o.dataDir = dir_ / "data";
        o.assetsDir = dir_ / "assets";
        o.realtimeClock = clock_;
        return o;
    }
    void Start() { engine_ = std::make_unique<engine::Engine>(Options()); }
    void Restart() {
        // The old engine has to go first: assigning a new one directly would construct it while
        // the old one still lived on the same folder.
        engine_.reset();
        Start();
    }
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) engine_->Tick(dt);
    }

    std::filesystem::path dir_;
    std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::Engine> engine_;
};

// Records life-cycle steps as "<name>.<step>".
struct Journal {
    static std::vector<std::string>& Lines() {
        // One list serves the whole test program, so lines stay in it from test to test until
        // someone clears them.
        static std::vector<std::string> lines;
        return lines;
    }
    static void Add(const std::string& who, const std::string& step) { Lines().push_back(who + "." + step); }
};
