// The clans' part of the save document ("clns") restored into the clans state and written again:
// whatever comes in, the written part has exactly "rgstrd" (a bool), "evntsCr" and "wrhs"
// (objects) in this order; a value that is no object changes nothing; writing is stable. The
// battle reward markers read from "evntsCr" -> "bttlEvnt" write back as three decimal texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "clans/core/State.h"
#include "platform/engine/JsonReader.h"

namespace {

void CheckShape(const nlohmann::ordered_json& saved) {
    if (!saved.is_object() || saved.size() != 3) std::abort();
    auto it = saved.begin();
    if (it.key() != "rgstrd" || !it->is_boolean()) std::abort();
    ++it;
    if (it.key() != "evntsCr" || !it->is_object()) std::abort();
    ++it;
    if (it.key() != "wrhs" || !it->is_object()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = engine::ReadJson(text);
    if (!read) return 0;
    Clans::State state;
    const nlohmann::ordered_json before = state.ToJSon();
    state.FromJson(*read.value);
    const nlohmann::ordered_json saved = state.ToJSon();
    CheckShape(saved);
    if (!read.value->is_object() && saved != before) std::abort();
    Clans::State again;
    again.FromJson(saved);
    if (again.ToJSon() != saved || again.Registered() != state.Registered()) std::abort();

    Clans::BattleRewardMarkers markers;
    const auto& events = saved["evntsCr"];
    auto battle = events.find(Clans::EventsCore::battleEventKey);
    markers.FromJson(battle != events.end() ? &*battle : nullptr);
    const nlohmann::ordered_json written = markers.ToJson();
    if (written.size() != 3) std::abort();
    for (const auto& [key, value] : written.items())
        if (!value.is_string() || value.get_ref<const std::string&>().empty()) std::abort();
    Clans::BattleRewardMarkers restored;
    restored.FromJson(&written);
    if (restored.ToJson() != written) std::abort();
    return 0;
}
