#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace Korvel::OVRA::Networking {
class INetworkBehaviour;
}

namespace Korvel::OVRA::Modules {

class IModuleState {
public:
    virtual ~IModuleState() = default;
    virtual bool IsActive() const = 0;
};

// Base of the modules' saved states: {"active": bool}; derived states add their keys.
class ModuleState : public IModuleState {
public:
    static constexpr const char* kActive = "active";

    ModuleState() = default;
    ~ModuleState() override = default;

    bool IsActive() const override { return isActive; }
    void SetIsActive(bool active) { isActive = active; }

    // Null or the JSON null: nothing changes; otherwise "active" (false when missing).
    virtual void DecodeData(const nlohmann::ordered_json* data);
    virtual nlohmann::ordered_json EncodeData() const;

protected:
    bool isActive = false;
};

// Base of the SDK's modules.
class Module {
public:
    explicit Module(Networking::INetworkBehaviour* networkBehaviour) : networkBehaviour(networkBehaviour) {}
    virtual ~Module() = default;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The module's letter in the version check's "mods".
    virtual std::string Abbrevation() const = 0;
    // The saved state, or null for a module without state.
    virtual ModuleState* GetModuleState() = 0;
    // Fields of the version check's parameters.
    virtual void AddParametersToServerGlobarRequestParameters(nlohmann::ordered_json& /*data*/) {}
    // The version check's "response" value.
    virtual void ProcessServerGlobalResponse(const nlohmann::ordered_json& /*data*/) {}
    virtual void OnPauseApplication() {}
    virtual void OnResumeApplication() {}

    const IModuleState* State() { return GetModuleState(); }
    // Sets the state active (modules with a state only).
    void Activate();

protected:
    Networking::INetworkBehaviour* networkBehaviour;
};

}  // namespace Korvel::OVRA::Modules
