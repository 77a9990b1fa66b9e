/*
 * Turns the loaded "gm" value into the previous session's time and the list of saved entries.
 * Malformed input is tolerated piece by piece: a value that is not an object changes nothing, a
 * bad time becomes -1, and a missing "save" array adds no entries.
 */
#include "framework/save/SaveState.h"

#include <charconv>
#include <optional>
#include <utility>

#include "foundation/core/Logger.h"

namespace Save {
namespace {
constexpr const char* kTag = "Save Feature";

// "time" is written as a string of decimal digits; a bad value reads as no earlier session.
std::optional<int64_t> ReadTime(const nlohmann::ordered_json& value) {
    if (value.is_number_integer()) return value.get<int64_t>();
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    int64_t result = -1;
    // The whole string must be consumed: "3600" gives 3600, while "36x" stops at the x and is
    // rejected, as is a number too large for int64_t.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return result;
}
}  // namespace

void SaveState::Read(const nlohmann::ordered_json& gameSave, const std::string& deviceId) {
    nlohmann::ordered_json copy = gameSave;
    // std::move selects the other overload; passing copy as it is would call this one again
    // without end.
    Read(std::move(copy), deviceId);
}

void SaveState::Read(nlohmann::ordered_json&& gameSave, const std::string& deviceId) {
    if (!gameSave.is_object()) return;
    auto device = gameSave.find("deviceId");
    // The time counts only on the device that wrote it, and an empty stored id never matches.
    // is_string comes first because get_ref throws on another type.
    bool sameDevice = device != gameSave.end() && device->is_string() && !device->get_ref<const std::string&>().empty() &&
                      device->get_ref<const std::string&>() == deviceId;
    if (sameDevice) {
        auto time = gameSave.find("time");
        auto value = time == gameSave.end() ? std::nullopt : ReadTime(*time);
        if (!value) GameCore::Logger::Warning(kTag, "The saved play time is not a number");
        prevSessionTime = value.value_or(-1);
    } else {
        prevSessionTime = -1;
    }
    auto save = gameSave.find("save");
    if (save == gameSave.end() || !save->is_array()) return;
    loaded.reserve(loaded.size() + save->size());
    for (auto& entry : *save) {
        // As SaveData::FromJson, with the data moved instead of copied.
        Features::Save::SaveData data;
        if (entry.is_object()) {
            auto key = entry.find("key");
            if (key != entry.end() && key->is_string()) data.key = key->get<std::string>();
            auto value = entry.find("data");
            if (value != entry.end()) data.data = std::move(*value);
        }
        // A malformed entry is still added, with whatever fields could be read, so the list keeps
        // the array's length and order.
        loaded.push_back(std::move(data));
    }
}

}  // namespace Save
