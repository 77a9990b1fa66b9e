/*
 * Fetches a configuration file's text by name through the files feature and parses it.
 */
#include "framework/services/ConfigText.h"

#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/OVRAFilesFeature.h"
#include "platform/engine/JsonReader.h"

nlohmann::ordered_json ReadConfigJson(const std::string& callerTag, const std::string& fileName) {
    auto* files = FeatureStorageUtils::Get<OVRAFilesFeature>();
    if (files == nullptr) {
        FeatureStorageUtils::WarnAbsentOnce(callerTag, OVRAFilesFeature::kName, "configuration files read as empty");
        return nullptr;
    }
    auto read = engine::ReadJson(files->TextByName(fileName));
    // A failed parse gives a default-constructed value, which is JSON null, so callers see the
    // same result as with an absent feature.
    return read ? std::move(*read.value) : nlohmann::ordered_json();
}
