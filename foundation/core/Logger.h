#pragma once

#include <string_view>

namespace GameCore {

// Two-level writer of the framework, the clans and the referrals: "{tag}: {message}".
class Logger {
public:
    static void Log(std::string_view logTag, std::string_view message);
    static void Warning(std::string_view logTag, std::string_view message);
};

}  // namespace GameCore
