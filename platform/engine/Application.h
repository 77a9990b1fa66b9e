#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class RuntimePlatform { Linux, Android };

// App-level facts and requests.
struct Application {
    // Asks the run loop to stop after the current frame (Engine::QuitRequested).
    static void Quit();
    static bool IsQuitRequested();
    // Frames per second the run loop aims at; <= 0 means the default (60).
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    // Opens a URL through the installed opener; headless: only recorded (OpenedUrls) and logged.
    static void OpenURL(std::string_view url);
    static void SetUrlOpener(std::function<void(const std::string&)> opener);
    static const std::vector<std::string>& OpenedUrls();
    static std::string Version();  // "1.0" unless set
    static void SetVersion(std::string version);
    static std::string Identifier();  // the app's package id, "com.delvmar.game" unless set
    static void SetIdentifier(std::string id);
    static std::string ProductName();  // "Delvmar" unless set
    static void SetProductName(std::string name);
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform platform);
    static bool IsPaused();
    static bool IsFocused();
    // Whether the network is reachable (settable for tests; true by default).
    static bool InternetReachable();
    static void SetInternetReachable(bool reachable);
};

}  // namespace engine
