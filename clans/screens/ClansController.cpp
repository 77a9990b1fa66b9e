/*
 * Opens the clans screen or a single page over the game and keeps track of the panel that is
 * current. Each opening keeps the given root, copies a panel template into it, injects the panel
 * and only then marks the screen as shown, so a failed step leaves the shown state as it was.
 * Closing comes back from the panel through PanelClosed, which ends the screen and requests a
 * resource unload.
 */
#include "clans/screens/ClansController.h"

#include <fmt/format.h>

#include <functional>
#include <set>

#include "clans/screens/ClanTemplates.h"
#include "clans/screens/PlayerRegisterClanPanel.h"
#include "foundation/assets/ResourceUnloadManager.h"
#include "foundation/core/Logger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Clans::UI {

namespace {
constexpr const char* kTag = "ClansController";

void WarnEmptySlotOnce(const char* slot) {
    static std::set<std::string> warned;
    // insert reports true only for a name not yet in the set, so repeated tries to open a missing
    // panel log one line per slot.
    if (warned.insert(slot).second) {
        GameCore::Logger::Warning(kTag, fmt::format("No template for the {} panel; nothing opens.", slot));
    }
}
}  // namespace

void ClansController::SetIsShowed(bool value) {
    // Listeners hear real changes only; setting the same value again stops here.
    if (isShowed == value) return;
    isShowed = value;
    engine::LogInfo(value ? "Clans: shown" : "Clans: hidden");
    onShowStateChanged.Invoke(value);
}

bool ClansController::KeepRoot(const ScreenRoot& screenRoot) {
    if (!screenRoot.object) {
        WarnEmptySlotOnce("root");
        return false;
    }
    root = screenRoot.object;
    return true;
}

template <class Panel>
Panel* ClansController::CreatePanel(engine::GameObject* panelTemplate, const char* slot) {
    auto* holder = root.Get();
    // Checked before copying, so a wrong template or a lost root leaves no stray object behind.
    if (panelTemplate == nullptr || panelTemplate->GetComponent<Panel>() == nullptr || holder == nullptr) {
        WarnEmptySlotOnce(slot);
        return nullptr;
    }
    engine::GameObject* copy = engine::Instantiate(panelTemplate, holder);
    copy->SetActive(true);
    auto* panel = copy->GetComponent<Panel>();
    // Injected before the caller opens it, because closing relies on the controller stored here.
    panel->Inject(&core, this, &settings);
    engine::LogInfo(fmt::format("Clans: panel {} opened", panel->ClassName()));
    return panel;
}

ClanPanel* ClansController::CreateLanding() {
    auto* panel = CreatePanel<ClanPanel>(Config()->panels.Landing(), "landing");
    if (panel != nullptr) panel->Open();
    return panel;
}

void ClansController::Open(const ScreenRoot& screenRoot) {
    if (isShowed || !KeepRoot(screenRoot)) return;
    ClanPanel* panel = nullptr;
    if (State().Registered()) {
        panel = CreateLanding();
    } else if ((panel = CreatePanel<PlayerRegisterClanPanel>(Config()->panels.PlayerRegister(), "registration"))) {
        panel->Open();
    }
    if (panel == nullptr) return;
    currentPanel = panel;
    SetIsShowed(true);
}

void ClansController::OpenPagePanel(const std::function<void(FragmentsPanel&)>& show) {
    auto* panel = CreatePanel<FragmentsPanel>(Config()->panels.FragmentsPanel(), "page");
    if (panel == nullptr) return;
    show(*panel);
    // A page that does not open would leave an empty panel over the game that nothing closes.
    if (!panel->fragmentsController || panel->fragmentsController->FragmentsCount() == 0) {
        engine::Destroy(panel->GetGameObject());
        return;
    }
    // Reached with isShowed already true when checkShowed was false; the page's panel then takes
    // over as current and SetIsShowed sends no second event.
    currentPanel = panel;
    SetIsShowed(true);
}

void ClansController::OpenFragment(const ScreenRoot& screenRoot, FragmentKind kind) {
    if (isShowed || !KeepRoot(screenRoot)) return;
    OpenPagePanel([kind](FragmentsPanel& panel) { panel.ShowFragment(kind); });
}

void ClansController::OpenFragment(const ScreenRoot& screenRoot, const std::string& fragmentKey,
                                   const nlohmann::ordered_json& data, bool checkShowed) {
    if ((checkShowed && isShowed) || !KeepRoot(screenRoot)) return;
    OpenPagePanel([&](FragmentsPanel& panel) { panel.ShowCustomFragment(fragmentKey, data); });
}

void ClansController::PanelClosed(ClanPanel* panel) {
    // A panel that has been replaced may still slide out and report here; only the current one
    // ends the screen.
    if (!isShowed || panel == nullptr || panel != currentPanel.Get()) return;
    currentPanel = nullptr;
    SetIsShowed(false);
    root = nullptr;
    Korvel::ResourceUnloadManager::RequestUnload();
}

void ClansController::SwitchRegisterToClans() {
    auto* registration = dynamic_cast<PlayerRegisterClanPanel*>(currentPanel.Get());
    if (registration == nullptr || !State().Registered()) return;
    // Landing becomes current before the registration closes, so the report from that closing is
    // ignored by PanelClosed and the screen stays shown.
    if (ClanPanel* landing = CreateLanding()) currentPanel = landing;
    // Without a landing panel the registration panel's closing ends the screen.
    registration->Close();
}

std::unique_ptr<IClansController> ClansScreens::Create(ClanCore& core, const ClanFullSettings& settings) {
    return std::make_unique<ClansController>(core, settings);
}

void ClansScreens::PrepareSettings(ClanFullSettings& settings) {
    // A missing configuration becomes a new one, whose empty slots Fill then sets to the templates
    // built in code.
    if (!settings.configuration) settings.configuration = std::make_shared<ClansConfiguration>();
    ClanTemplates::Fill(*settings.configuration);
}

}  // namespace Clans::UI
