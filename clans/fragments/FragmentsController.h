#pragma once

#include <list>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "clans/core/config/ClansConfiguration.h"
#include "clans/core/model/Clan.h"
#include "clans/core/model/ClanUser.h"
#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentOverlays.h"
#include "foundation/ui/TypedEvents.h"
#include "platform/engine/Component.h"
#include "platform/ui/Event.h"

class ClanCore;

namespace Clans {
class Clan;
class ClanUser;
}

namespace Clans::UI {

class ContextController;  // the landing panel's context menu

// The page stack of a clans panel: the newest page on top, at most one page of a kind.
class FragmentsController : public engine::Component {
public:
    static constexpr const char* coreDataKey = "core";
    static constexpr const char* settingsDataKey = "settings";
    static constexpr float closeDelay = 0.21f;

    // Set in the template.
    engine::Ref<FragmentControls> controls;
    engine::Ref<ScrollButtonControl> scrollControl;
    engine::Ref<FragmentLoaderController> loaderPrefab;
    engine::Ref<FragmentErrorController> errorPrefab;
    // Where pages go, below the controls; the controller's own rectangle when unset.
    engine::Ref<ui::RectTransform> pagesRoot;

    void Inject(ClanCore* core, const ClanFullSettings* settings, ContextController* contextController);

    // Show-a-page operations (the pages of later screens add theirs beside these).
    void ShowPlayerEdit();
    void ShowInvites();
    void ShowSupport();
    // The landing panel's pages; each opens its template's page once that page exists.
    // The clan form; either block may be empty (defined with the form, edit/ClanEditFragment.cpp).
    void ShowClanEdit(Block<> onCreateOrUpdate = nullptr, Block<> onClanDelete = nullptr);
    // The rankings (defined with the page, top/ClanTopFragment.cpp).
    void ShowClanTop();
    // The clan page and the join requests page (clans/fragments/claninfo, joinrequests).
    void ShowClanInfo(std::shared_ptr<Clans::Clan> clan);
    void ShowClanJoinRequests();
    // One player's profile; the user and clan given here stay with the page for every reload.
    void ShowPlayerInfo(const std::string& playerId, std::shared_ptr<Clans::ClanUser> user = nullptr,
                        std::shared_ptr<Clans::Clan> clan = nullptr);
    // The resource sharing pages, opened by the chat's request bar.
    void ShowResourceRequests();
    void ShowResourceTake();
    // Only while battle events are supported and the battle page has a template.
    void ShowBattleEvent();
    // Only PlayerEdit and Invites open a page.
    void ShowFragment(FragmentKind kind);
    // No template under the key: nothing. A page taking data gets it with the core and settings.
    void ShowCustomFragment(const std::string& fragmentKey, const nlohmann::ordered_json& data);

    void AddFragment(Fragment* fragment);
    void Close(Fragment* fragment);
    void CloseCurrent();
    void CloseAll();
    void BackRequest();
    void Show();
    void Hide();

    int FragmentsCount() const { return static_cast<int>(fragments.size()); }
    Fragment* CurrentFragment() const { return fragments.empty() ? nullptr : fragments.front().Get(); }
    // The page is on the stack (a closed page sliding out is not).
    bool Contains(const Fragment* fragment) const {
        for (const auto& page : fragments)
            if (fragment != nullptr && page.Get() == fragment) return true;
        return false;
    }
    bool Showed() const { return showed; }
    Korvel::UI::Additional::IntEvent& OnFragmentsCountChanged() { return onFragmentsCountChanged; }
    ui::Event<>& OnClosed() { return onClosed; }
    ClansConfiguration* Config() const { return settings != nullptr ? settings->configuration.get() : nullptr; }
    ClanCore* Core() const { return core; }
    const ClanFullSettings* Settings() const { return settings; }
    ContextController* Context() const { return contextController; }
    ui::RectTransform* RectTransform();

    void Awake() override;
    void OnDestroy() override;

    // A page made from a template under this stack, not yet pushed; null without a template or
    // when the template holds no page.
    Fragment* CreatePage(engine::GameObject* pageTemplate);
    void ShowPage(engine::GameObject* pageTemplate) {
        if (Fragment* page = CreatePage(pageTemplate)) AddFragment(page);
    }

private:
    void RaiseCount();
    void HideCheck();
    void DestroyPage(Fragment* fragment);
    void Log(const char* what, const Fragment* fragment) const;

    ClanCore* core = nullptr;
    const ClanFullSettings* settings = nullptr;
    ContextController* contextController = nullptr;
    engine::Ref<ui::RectTransform> rectTransform;
    std::list<engine::Ref<Fragment>> fragments;
    Korvel::UI::Additional::IntEvent onFragmentsCountChanged;
    ui::Event<> onClosed;
    bool showed = false;
    int pendingClose = -1;  // the delayed deactivation after the last page closed
};

}  // namespace Clans::UI
