/*
 * Turns the command line into an AppOptions value, or into nothing plus one message that says what
 * was wrong. ParseOptions walks the arguments once from left to right; an option that takes a
 * value consumes the argument after it as well, and numbers pass through WholeNumber so that
 * half-numeric text is refused. The first bad argument ends the parse. Rules that join several
 * options are checked after the walk, so they hold in whatever order the options were given.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <string_view>

#include "clans/fragments/FragmentsController.h"

namespace {

// Succeeds only when from_chars consumes the whole text: "12" gives 12, while "12x", " 5", "+5"
// and an empty text fail, as does a number too large for long long. A leading minus is accepted,
// so callers check the range themselves.
bool WholeNumber(std::string_view text, long long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

namespace app {

std::optional<FragmentKind> FragmentKindFromName(std::string_view name) {
    // Comparing with the names the clans code prints avoids a second table here. A kind outside
    // these two bounds is not found, and the match is case-sensitive.
    for (int k = static_cast<int>(FragmentKind::ClanEdit); k <= static_cast<int>(FragmentKind::InGameFragment); ++k) {
        const auto kind = static_cast<FragmentKind>(k);
        if (name == Clans::UI::FragmentKindName(kind)) return kind;
    }
    return std::nullopt;
}

const char* Usage() {
    return "usage: delvmar [--headless | --window WxH | --screenshot FILE] [--frames N] [--assets DIR]\n"
           "               [--data DIR] [--settings FILE] [--bundles DIR] [--press-back FRAME]...\n"
           "               [--launch-link URL] [--test-purchase FRAME:SKU]... [--open-clans]\n"
           "               [--open-clans-page KIND]\n";
}

std::optional<AppOptions> ParseOptions(int argc, const char* const* argv, std::string& error) {
    AppOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Moves i past the value, so that the loop does not read it as an option. On failure error
        // is already set and the caller only returns.
        auto value = [&](std::string_view name) -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--open-clans") {
            o.openClans = true;
        } else if (arg == "--open-clans-page") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            o.openClansPage = FragmentKindFromName(*v);
            if (!o.openClansPage) {
                error = "--open-clans-page needs a page kind such as Invites or PlayerEdit, got '" + std::string(*v) + "'";
                return std::nullopt;
            }
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--frames" || arg == "--press-back") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            long long n = 0;
            // Zero is allowed: --frames 0 runs no frame at all, and --press-back 0 presses the key
            // before the first one.
            if (!WholeNumber(*v, n) || n < 0) {
                error = std::string(arg) + " needs a whole number >= 0, got '" + std::string(*v) + "'";
                return std::nullopt;
            }
            if (arg == "--frames") o.frames = n;
            else o.backPressFrames.push_back(n);
        } else if (arg == "--window") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            const size_t x = v->find('x');
            long long w = 0, h = 0;
            // The npos test must come first: npos + 1 wraps to 0, so a plain "540" would otherwise
            // be read as both width and height. "540x960" splits at 3 into 540 and 960; "1x2x3"
            // fails because "2x3" is no number.
            if (x == std::string_view::npos || !WholeNumber(v->substr(0, x), w) || !WholeNumber(v->substr(x + 1), h) ||
                w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--window needs a size WxH of 64 to 8192 pixels per side, got '" + std::string(*v) + "'";
                return std::nullopt;
            }
            o.windowWidth = static_cast<int>(w);
            o.windowHeight = static_cast<int>(h);
        } else if (arg == "--screenshot") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            o.screenshot = std::string(*v);
        } else if (arg == "--assets" || arg == "--data" || arg == "--settings" || arg == "--bundles") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            // An empty path in these fields stands for the default, so an empty value would
            // quietly select it.
            if (v->empty()) {
                error = std::string(arg) + " needs a non-empty value";
                return std::nullopt;
            }
            std::filesystem::path& target = arg == "--assets"   ? o.assetsDir
                                            : arg == "--data"   ? o.dataDir
                                            : arg == "--bundles" ? o.bundlesDir
                                                                 : o.settingsFile;
            target = std::string(*v);
        } else if (arg == "--test-purchase") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            const size_t colon = v->find(':');
            long long frame = 0;
            // The first colon splits the text, so "30:a:b" means frame 30 and product "a:b". The
            // last test refuses "30:", where nothing follows the colon.
            if (colon == std::string_view::npos || !WholeNumber(v->substr(0, colon), frame) || frame < 0 ||
                colon + 1 == v->size()) {
                error = "--test-purchase needs FRAME:SKU (a whole number >= 0 and a product id), got '" +
                        std::string(*v) + "'";
                return std::nullopt;
            }
            o.testPurchases.push_back({frame, std::string(v->substr(colon + 1))});
        } else if (arg == "--launch-link") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            o.launchLink = std::string(*v);
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return std::nullopt;
        }
    }
    // RunFrames finds the frame to draw by dereferencing frames without a check of its own, so a
    // screenshot run must not get past here without a count.
    if (!o.screenshot.empty() && (!o.frames || *o.frames < 1)) {
        error = "--screenshot needs --frames N (N >= 1): the frame to draw";
        return std::nullopt;
    }
    if (!o.screenshot.empty() && o.headless) {
        error = "--screenshot draws what a player sees; it cannot be combined with --headless";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
