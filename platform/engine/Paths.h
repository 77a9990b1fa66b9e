#pragma once

#include <filesystem>

namespace engine {

// The app's folders. Defaults: data = $XDG_DATA_HOME/delvmar or ~/.local/share/delvmar,
// cache = <data>/cache, assets = ./assets; EngineOptions or the setters override them.
// Data and cache folders are created on first use.
struct Paths {
    static std::filesystem::path DataDir();    // persistent data (save files, prefs)
    static std::filesystem::path CacheDir();   // temporary cache (downloads, bundle cache)
    static std::filesystem::path AssetsDir();  // built-in read-only assets (streaming assets)
    static void SetDataDir(std::filesystem::path dir);
    static void SetCacheDir(std::filesystem::path dir);
    static void SetAssetsDir(std::filesystem::path dir);
    // The default data folder from the environment (no engine needed).
    static std::filesystem::path DefaultDataDir();
};

}  // namespace engine
