#include "app/AppOptions.h"

#include <charconv>
#include <string_view>

namespace app {

const char* Usage() {
    return "usage: delvmar [--headless] [--frames N] [--assets DIR] [--data DIR] [--settings FILE]\n"
           "               [--bundles DIR] [--press-back FRAME]... [--launch-link URL]\n";
}

std::optional<AppOptions> ParseOptions(int argc, const char* const* argv, std::string& error) {
    AppOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](std::string_view name) -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--frames" || arg == "--press-back") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            long long n = 0;
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            if (ec != std::errc() || end != v->data() + v->size() || n < 0) {
                error = std::string(arg) + " needs a whole number >= 0, got '" + std::string(*v) + "'";
                return std::nullopt;
            }
            if (arg == "--frames") o.frames = n;
            else o.backPressFrames.push_back(n);
        } else if (arg == "--assets" || arg == "--data" || arg == "--settings" || arg == "--bundles") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = std::string(arg) + " needs a non-empty value";
                return std::nullopt;
            }
            std::filesystem::path& target = arg == "--assets"   ? o.assetsDir
                                            : arg == "--data"   ? o.dataDir
                                            : arg == "--bundles" ? o.bundlesDir
                                                                 : o.settingsFile;
            target = std::string(*v);
        } else if (arg == "--launch-link") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            o.launchLink = std::string(*v);
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace app
