/*
 * Finds the text of a configuration file by trying a downloaded copy first and a built-in one
 * after it. InitProcess loads nothing; the lookup is done anew on each call. A miss ends in empty
 * text, so callers cannot tell a missing file from an empty one.
 */
#include "framework/services/OVRAFilesFeature.h"

#include <utility>

OVRAFilesFeature::OVRAFilesFeature(const OVRAFilesFeatureConfig& config, std::shared_ptr<IOVRA> ovra,
                                   std::shared_ptr<ITextAssets> assets)
    : Feature(kPriority, kName), config_(config), ovra_(std::move(ovra)), assets_(std::move(assets)) {}

void OVRAFilesFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

std::string OVRAFilesFeature::FileNameWithoutExtension(const std::string& fileName) {
    auto slash = fileName.find_last_of("/\\");
    // Both slash kinds count as separators and only the last extension goes: "cfg/items.v2.json"
    // becomes "items.v2.json" and then "items.v2".
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string OVRAFilesFeature::TextByName(const std::string& fileName) const {
    if (ovra_) {
        // The download is looked up by the full name as given, while the built-in copies use the
        // bare name.
        if (auto downloaded = ovra_->GetFile(fileName)) return *downloaded;  // even when empty
    }
    const std::string name = FileNameWithoutExtension(fileName);
    if (ovra_ && ovra_->EncryptionFiles()) {
        // The name has no folder part left, so the lookup stays inside the encoded-files folder.
        auto encoded = assets_ ? assets_->Load(config_.nameOfFolderForEncryptionFiles + "/" + name) : std::nullopt;
        // With encoding on, the search ends here: the plain defaults are not tried when the
        // encoded copy is absent or cannot be decoded.
        if (!encoded) return std::string();
        return ovra_->DecodeFile(*encoded).value_or(std::string());
    }
    return DefaultTextByName(fileName);
}

std::string OVRAFilesFeature::DefaultTextByName(const std::string& fileName) const {
    const std::string name = FileNameWithoutExtension(fileName);
    for (const auto& entry : config_.defaultAssets) {
        // The first entry with the name decides, even if its asset does not load; a later
        // duplicate is not tried.
        if (!entry || entry->name != name) continue;
        auto text = assets_ ? assets_->Load(entry->path) : std::nullopt;
        return text.value_or(std::string());
    }
    return std::string();
}
