// The settings reader: any text ends in settings or a message, never in a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/core/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    AppSettings settings;
    std::string error;
    const bool ok = ParseSettings(text, settings, error);
    if (ok == !error.empty()) std::abort();
    if (ok) {
        AppSettings copy = settings;
        (void)copy.app.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    return 0;
}
