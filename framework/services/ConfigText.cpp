#include "framework/services/ConfigText.h"

#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/OVRAFilesFeature.h"

nlohmann::ordered_json ReadConfigJson(const std::string& callerTag, const std::string& fileName) {
    auto* files = FeatureStorageUtils::Get<OVRAFilesFeature>();
    if (files == nullptr) {
        FeatureStorageUtils::WarnAbsentOnce(callerTag, OVRAFilesFeature::kName, "configuration files read as empty");
        return nullptr;
    }
    auto json = nlohmann::ordered_json::parse(files->TextByName(fileName), nullptr, false);
    return json.is_discarded() ? nlohmann::ordered_json() : json;
}
