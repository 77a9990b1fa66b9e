#pragma once

#include <memory>
#include <string>

#include "framework/core/BackendServices.h"
#include "framework/core/ExternalServices.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"

// Reads every configuration file of the system by name.
class OVRAFilesFeature : public Feature {
public:
    static constexpr int kPriority = 8;
    static constexpr const char* kName = "OVRAFiles Feature";

    // ovra: the backend SDK (may be null); assets: the app's built-in text files (may be null).
    OVRAFilesFeature(const OVRAFilesFeatureConfig& config, std::shared_ptr<IOVRA> ovra,
                     std::shared_ptr<ITextAssets> assets);

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    // The downloaded file; else, when files are encoded, the decoded built-in encoded copy; else
    // the built-in default of that name; else the empty text.
    std::string TextByName(const std::string& fileName) const;
    // The built-in default of that name only (the empty text without one): what a caller falls
    // back to when the served text cannot be used.
    std::string DefaultTextByName(const std::string& fileName) const;

    // "dir/name.ext" -> "name".
    static std::string FileNameWithoutExtension(const std::string& fileName);

private:
    OVRAFilesFeatureConfig config_;
    std::shared_ptr<IOVRA> ovra_;
    std::shared_ptr<ITextAssets> assets_;
};
