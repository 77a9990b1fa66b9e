#pragma once

#include <functional>
#include <memory>
#include <string>

#include "clans/core/ClanCore.h"
#include "clans/screens/ClanPanel.h"

namespace Clans::UI {

// Decides which panel the clans screen shows, tracks whether it is shown, switches from
// registration to landing and asks for unused assets to go when the screen closes.
class ClansController final : public IClansController {
public:
    ClansController(ClanCore& core, const ClanFullSettings& settings) : core(core), settings(settings) {}

    void Open(const ScreenRoot& root) override;
    void OpenFragment(const ScreenRoot& root, FragmentKind kind) override;
    void OpenFragment(const ScreenRoot& root, const std::string& fragmentKey, const nlohmann::ordered_json& data,
                      bool checkShowed) override;
    uint64_t AddOnShowStateChanged(Block<bool> listener) override { return onShowStateChanged.Add(std::move(listener)); }
    void RemoveOnShowStateChanged(uint64_t token) override { onShowStateChanged.Remove(token); }

    void PanelClosed(ClanPanel* panel);
    void SwitchRegisterToClans();

    bool IsShowed() const { return isShowed; }
    ClanPanel* CurrentPanel() const { return currentPanel.Get(); }
    const IState& State() const { return core.State(); }
    ClansConfiguration* Config() const { return settings.configuration.get(); }

private:
    void SetIsShowed(bool value);
    // A copy of the template under the root, injected; null (warned once per slot) without one.
    template <class Panel>
    Panel* CreatePanel(engine::GameObject* panelTemplate, const char* slot);
    ClanPanel* CreateLanding();
    void OpenPagePanel(const std::function<void(FragmentsPanel&)>& show);
    bool KeepRoot(const ScreenRoot& root);

    ClanCore& core;
    const ClanFullSettings& settings;
    bool isShowed = false;
    engine::Ref<ClanPanel> currentPanel;
    engine::Ref<engine::GameObject> root;
    Event<bool> onShowStateChanged;
};

// The clans screens for ClanCore: the controller, and the templates filled in before the core.
class ClansScreens final : public IClansControllerFactory {
public:
    std::unique_ptr<IClansController> Create(ClanCore& core, const ClanFullSettings& settings) override;
    void PrepareSettings(ClanFullSettings& settings) override;
};

}  // namespace Clans::UI
