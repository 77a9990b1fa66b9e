// The clans' part of the save document ("clns") restored into the clans state and written again:
// whatever comes in, the written part has exactly "rgstrd" (a bool), "evntsCr" and "wrhs"
// (objects) in this order; a value that is no object changes nothing; writing is stable. The
// battle reward markers read from "evntsCr" -> "bttlEvnt" write back as three decimal texts. The
// resource share's "wrhs" read on a fixed clock (with and without forget and life times) writes
// back as {"rqst_blck_tm", "out_dnts", "in_dnts"} holding only well-formed, unexpired records,
// stable on a second read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "clans/core/State.h"
#include "clans/core/resourceshare/Warehouse.h"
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

constexpr int64_t kNow = 1700000000;

void CheckWarehouse(const nlohmann::ordered_json& written, const Clans::WarehouseConfig& config) {
    if (!written.is_object() || written.size() != 3) std::abort();
    auto it = written.begin();
    if (it.key() != "rqst_blck_tm" || !it->is_number_integer()) std::abort();
    ++it;
    if (it.key() != "out_dnts" || !it->is_array()) std::abort();
    for (const auto& record : *it) {
        if (!record.is_object() || record.size() != 3 || !record["req_id"].is_string() ||
            record["req_id"].get_ref<const std::string&>().empty() || !record["count"].is_number_integer())
            std::abort();
        if (record["request_time"].get<int64_t>() < kNow - config.donateInfoLifeTime) std::abort();
    }
    ++it;
    if (it.key() != "in_dnts" || !it->is_array()) std::abort();
    for (const auto& donation : *it) {
        if (!donation.is_object() || donation.size() != 6 || !donation["donation_id"].is_string()) std::abort();
        const int64_t grabTime = donation["grab_time"].get<int64_t>();
        if (config.incomeDonationForgetTime > 0 && grabTime < kNow - config.incomeDonationForgetTime) std::abort();
    }
}

void RunWarehouse(const nlohmann::ordered_json& saved, const Clans::WarehouseConfig& config) {
    Clans::WarehouseState warehouse(config, [] { return kNow; });
    warehouse.FromJson(&saved);
    const nlohmann::ordered_json written = warehouse.ToJson();
    CheckWarehouse(written, config);
    if (warehouse.HasIncomingDonations() != !written["in_dnts"].empty()) std::abort();
    Clans::WarehouseState again(config, [] { return kNow; });
    again.FromJson(&written);
    if (again.ToJson() != written) std::abort();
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

    Clans::WarehouseConfig timed;
    timed.incomeDonationForgetTime = 7200;
    timed.donateInfoLifeTime = 86400;
    RunWarehouse(saved["wrhs"], timed);
    RunWarehouse(saved["wrhs"], Clans::WarehouseConfig());
    return 0;
}
