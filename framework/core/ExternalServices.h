#pragma once

#include <memory>
#include <optional>
#include <string>

#include "framework/core/BackendServices.h"
#include "framework/core/ClansServices.h"

namespace gameservices {
class IGameServices;
}

// Built-in text files of the app (the assets folder).
class ITextAssets {
public:
    virtual ~ITextAssets() = default;
    // Path relative to the assets folder; absent when there is no such readable file.
    virtual std::optional<std::string> Load(const std::string& relativePath) = 0;
};

// The engine's text assets (the assets folder; names are refused outside it).
class EngineTextAssets : public ITextAssets {
public:
    std::optional<std::string> Load(const std::string& relativePath) override;
};

// The services the features start, supplied by the app (stand-ins until the real subsystems
// exist) or by tests (fakes). A null member is a service the app does not have.
struct ExternalServices {
    std::shared_ptr<ITimeModule> clock;
    std::shared_ptr<IOVRA> ovra;
    std::shared_ptr<IGameServerService> gameServer;
    std::shared_ptr<IReferalsService> referals;
    std::shared_ptr<IClansService> clans;
    std::shared_ptr<gameservices::IGameServices> playServices;
    std::shared_ptr<ITextAssets> textAssets;
    // The app's version, e.g. "1.0.0" (the core defaults record the first one installed).
    std::string appVersion;
};
