#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "framework/core/ClansServices.h"

namespace app {

// Command line of `delvmar`.
struct AppOptions {
    bool headless = false;
    std::optional<long long> frames;  // none: run until Application::Quit
    std::filesystem::path assetsDir;  // empty: the built-in default
    std::filesystem::path dataDir;    // empty: the engine's default
    std::filesystem::path settingsFile;  // empty: <assets>/settings/settings.json
    std::filesystem::path bundlesDir;    // empty: the atlas bundles built with the app
    // Scripted key input: the frames (counted from 0) before which the back key is pressed.
    std::vector<long long> backPressFrames;
    std::string launchLink;              // the link the app was opened with; empty: none
    // Scripted purchases (--test-purchase FRAME:SKU): before that frame the desktop test store
    // starts a purchase of SKU.
    struct TestPurchase {
        long long frame = 0;
        std::string sku;
    };
    std::vector<TestPurchase> testPurchases;
    int windowWidth = 540;               // --window WxH
    int windowHeight = 960;
    std::filesystem::path screenshot;    // --screenshot: the last frame, drawn offscreen, as PNG
    bool openClans = false;              // --open-clans: the clans screen opens once the game has launched
    std::optional<FragmentKind> openClansPage;  // --open-clans-page KIND: that clans page opens instead
    bool help = false;
};

// Parses argv; on a bad command line returns nullopt with a message in error.
std::optional<AppOptions> ParseOptions(int argc, const char* const* argv, std::string& error);
const char* Usage();
// The page kind of that name ("Invites", "PlayerEdit", ...), as the clans' log lines write it.
std::optional<FragmentKind> FragmentKindFromName(std::string_view name);

}  // namespace app
