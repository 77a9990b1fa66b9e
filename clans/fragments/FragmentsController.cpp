/*
 * Runs a stack of pages held in a list whose front is the page on top. The methods that open a
 * page copy a template from the configuration, hand the copy its data and pass it to AddFragment,
 * which drops older pages with the same id, moves focus and shows the new one. Closing takes a
 * page off the list first and then lets it hide and destroy itself. Inject has to come before the
 * opening methods, because without settings there is no configuration and they open nothing. Show
 * and Hide share one delayed call, so a page pushed during the closing delay keeps the stack
 * active.
 */
#include "clans/fragments/FragmentsController.h"

#include <fmt/format.h>

#include "clans/core/ClanCore.h"
#include "clans/fragments/invites/InvitesFragment.h"
#include "clans/fragments/profile/ProfileEditFragment.h"
#include "clans/fragments/profile/ProfileFragment.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/referals/ReferalsFeature.h"
#include "clans/core/events/EventsCore.h"
#include "clans/fragments/battle/BattleEventFragment.h"
#include "clans/fragments/resources/ResourceRequestFragment.h"
#include "clans/fragments/resources/ResourceTakeFragment.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

void FragmentsController::Awake() {
    if (auto* own = controls.Get()) own->Inject(this);
}

void FragmentsController::OnDestroy() {
    tween::CancelAll(GetGameObject());
    // An id of -1 means that no delayed call is waiting; Show, Hide and the delayed call keep to
    // the same convention.
    if (pendingClose != -1) tween::Cancel(pendingClose);
    pendingClose = -1;
}

void FragmentsController::Inject(ClanCore* coreValue, const ClanFullSettings* settingsValue,
                                 ContextController* contextValue) {
    core = coreValue;
    settings = settingsValue;
    contextController = contextValue;
}

ui::RectTransform* FragmentsController::RectTransform() {
    // The pages' layer wins over the controller's own rectangle. The answer is cached, so a
    // pagesRoot set after the first call is not picked up while the cached rectangle exists.
    if (!rectTransform) rectTransform = pagesRoot ? pagesRoot.Get() : GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

Fragment* FragmentsController::CreatePage(engine::GameObject* pageTemplate) {
    // The template is checked before it is copied, so one without a page leaves no stray object
    // behind.
    if (pageTemplate == nullptr || pageTemplate->GetComponent<Fragment>() == nullptr) return nullptr;
    // The copy starts under the controller's own object; AddFragment moves it to the pages' layer.
    engine::GameObject* copy = engine::Instantiate(pageTemplate, GetGameObject());
    // Templates may be kept inactive, so the copy is switched on explicitly.
    copy->SetActive(true);
    return copy->GetComponent<Fragment>();
}

void FragmentsController::ShowPlayerEdit() {
    // The profile editor takes the core, the hard-currency pack, the icons and the flags here.
    auto* config = Config();
    Fragment* page = config != nullptr ? CreatePage(config->fragments.ProfileEdit()) : nullptr;
    if (page == nullptr) return;
    // A page of another type is still pushed below, only without this data. Settings cannot be
    // null here: a page exists only if Config() found a configuration through them.
    if (auto* editor = dynamic_cast<ProfileEditFragment*>(page)) {
        // The pointers made from this one share ownership of the whole configuration while
        // pointing at one member, so the icons and flags live as long as the page holds them.
        const std::shared_ptr<ClansConfiguration> shared = settings->configuration;
        editor->Inject(core, settings->hadrCurPack ? &*settings->hadrCurPack : nullptr,
                       std::shared_ptr<const PredefinedIconsContainer>(shared, &shared->profileIcons),
                       std::shared_ptr<const CountriesContainer>(shared, &shared->countries));
    }
    AddFragment(page);
}

void FragmentsController::ShowInvites() {
    // The invites page takes the core, referrals, the icons, the currency pack and the toasts here.
    auto* config = Config();
    Fragment* page = config != nullptr ? CreatePage(config->fragments.Invites()) : nullptr;
    if (page == nullptr) return;
    if (auto* invites = dynamic_cast<InvitesFragment*>(page)) {
        invites->Inject(core, FeatureStorageUtils::Get<ReferalsFeature>(), &config->profileIcons,
                        settings->hadrCurPack ? &*settings->hadrCurPack : nullptr, FeatureStorageUtils::Get<NotificationsFeature>());
    }
    AddFragment(page);
}

void FragmentsController::ShowPlayerInfo(const std::string& playerId, std::shared_ptr<Clans::ClanUser> user,
                                         std::shared_ptr<Clans::Clan> clan) {
    auto* config = Config();
    Fragment* page = config != nullptr ? CreatePage(config->fragments.Profile()) : nullptr;
    if (page == nullptr) return;
    if (auto* profile = dynamic_cast<ProfileFragment*>(page)) {
        profile->Inject(core, settings, FeatureStorageUtils::Get<NotificationsFeature>(), playerId, std::move(user), std::move(clan));
    }
    AddFragment(page);
}

void FragmentsController::ShowSupport() {
    auto* config = Config();
    if (auto* page = config != nullptr ? CreatePage(config->fragments.Support()) : nullptr) AddFragment(page);
}

namespace {
// The page made from a template when it is of that kind; any other page made is dropped again.
template <class P>
P* PageOf(Fragment* made) {
    // Casting null gives null, so a missing template passes straight through and nothing is
    // destroyed.
    auto* page = dynamic_cast<P*>(made);
    if (page == nullptr && made != nullptr) engine::Destroy(made->GetGameObject());
    return page;
}
}  // namespace

void FragmentsController::ShowResourceRequests() {
    auto* config = Config();
    auto* page = config != nullptr ? PageOf<ResourceRequestFragment>(CreatePage(config->fragments.ResourceRequest())) : nullptr;
    if (page == nullptr) return;
    page->Inject(core != nullptr ? core->Warehouse() : nullptr, core != nullptr ? core->State().Game() : nullptr);
    AddFragment(page);
}

void FragmentsController::ShowResourceTake() {
    auto* config = Config();
    auto* page = config != nullptr ? PageOf<ResourceTakeFragment>(CreatePage(config->fragments.ResourceTake())) : nullptr;
    if (page == nullptr) return;
    // The clock below captures this copy of the core pointer instead of the controller, so it does
    // not depend on the stack; the core has to outlive the page's use of it. Without a core the
    // time reads 0.
    ClanCore* owner = core;
    page->Inject(owner != nullptr ? owner->Warehouse() : nullptr, owner != nullptr ? owner->State().ProfileCache() : nullptr,
                 std::shared_ptr<const PredefinedIconsContainer>(settings->configuration, &config->profileIcons),
                 owner != nullptr ? owner->State().Game() : nullptr,
                 [owner]() -> int64_t { return owner != nullptr ? owner->ActualTime() : 0; });
    AddFragment(page);
}

void FragmentsController::ShowBattleEvent() {
    auto* config = Config();
    Clans::EventsCore* events = core != nullptr ? core->EventsCore() : nullptr;
    // Support is checked before the template is copied, so an unsupported event creates no page at
    // all.
    if (config == nullptr || events == nullptr || !events->IsEventSupported(Clans::EventType::Battle)) return;
    auto* page = PageOf<BattleEventFragment>(CreatePage(config->externalFragments.BattleEvent()));
    if (page == nullptr) return;
    page->Inject(core, settings);
    AddFragment(page);
}

void FragmentsController::ShowFragment(FragmentKind kind) {
    switch (kind) {
        case FragmentKind::PlayerEdit: ShowPlayerEdit(); break;
        case FragmentKind::Invites: ShowInvites(); break;
        default: break;
    }
}

void FragmentsController::ShowCustomFragment(const std::string& fragmentKey, const nlohmann::ordered_json& data) {
    auto* config = Config();
    if (config == nullptr) return;
    Fragment* page = CreatePage(config->externalFragments.GetFragmentWithKey(fragmentKey));
    if (page == nullptr) return;
    if (auto* injecting = dynamic_cast<IDataInjectingFragment*>(page)) {
        FragmentData values;
        // Data that is not a JSON object adds no values; the page then gets just the core and the
        // settings.
        if (data.is_object()) {
            for (const auto& [key, value] : data.items()) values[key] = value;
        }
        // Written after the caller's values, so data that uses the keys "core" or "settings"
        // cannot replace these two.
        values[coreDataKey] = core;
        values[settingsDataKey] = settings;
        injecting->Inject(std::move(values));
    }
    AddFragment(page);
}

void FragmentsController::AddFragment(Fragment* fragment) {
    if (fragment == nullptr) return;
    Show();
    // Walks from the oldest page to the newest. After an erase the iterator stands on the next
    // older entry, so the step back at the loop's start lands on the next newer one. With C, B, A
    // on the stack, newest first, pushing another B keeps A, removes the old B, keeps C and leaves
    // C, A. Entries whose page is already gone are dropped too.
    for (auto it = fragments.end(); it != fragments.begin();) {
        --it;
        Fragment* page = it->Get();
        if (page == nullptr || (page != fragment && page->FragmentId() == fragment->FragmentId())) {
            Fragment* old = page;
            it = fragments.erase(it);
            DestroyPage(old);
        }
    }
    // The scroll button is one object shared by the stack, so the old top lets go of it before the
    // new page receives it.
    if (Fragment* top = CurrentFragment()) {
        top->SetScrollControl(nullptr);
        top->LostFocus();
    }
    fragments.emplace_front(fragment);

    ui::RectTransform* rect = fragment->RectTransform();
    if (rect != nullptr) {
        // Scale and size are read before the move to the pages' layer and written back after it,
        // so the page keeps its template's values whatever the change of parent does to them.
        const engine::Vector3 scale = rect->GetGameObject()->LocalScale();
        const engine::Vector2 size = rect->SizeDelta();
        rect->GetGameObject()->SetParent(RectTransform()->GetGameObject(), true);
        rect->GetGameObject()->SetAsLastSibling();
        rect->GetGameObject()->SetLocalScale(scale);
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition({0, 0});
    }
    // The controller, scroll button and overlay templates are set before Show, so the page can
    // already use them while it appears.
    fragment->SetController(this);
    fragment->SetScrollControl(scrollControl.Get());
    fragment->SetPrefabs(loaderPrefab.Get(), errorPrefab.Get());
    fragment->Show(true);
    Log("opened", fragment);
    // Raised once, after the push: replacing an old page with a new one gives a single event
    // carrying the final count.
    RaiseCount();
}

void FragmentsController::CloseCurrent() {
    if (fragments.empty()) return;
    // The last page leaves through CloseAll, which also hides the stack; below this point at least
    // one entry remains to become the top.
    if (fragments.size() == 1) {
        CloseAll();
        return;
    }
    // Taken off the list before it is destroyed, so Contains already denies it while it is still
    // hiding.
    Fragment* removed = fragments.front().Get();
    fragments.pop_front();
    if (Fragment* top = CurrentFragment()) {
        top->SetScrollControl(scrollControl.Get());
        top->OnFocus();
    }
    DestroyPage(removed);
    Log("closed", removed);
    RaiseCount();
    HideCheck();
}

void FragmentsController::Close(Fragment* fragment) {
    if (fragment == nullptr || fragments.empty()) return;
    if (fragments.front().Get() == fragment) {
        CloseCurrent();
        return;
    }
    // A page below the top goes without touching focus or the scroll button, which stay with the
    // current top.
    for (auto it = fragments.begin(); it != fragments.end(); ++it) {
        if (it->Get() != fragment) continue;
        fragments.erase(it);
        DestroyPage(fragment);
        Log("closed", fragment);
        RaiseCount();
        HideCheck();
        return;
    }
}

void FragmentsController::CloseAll() {
    // Pages underneath get no OnFocus on the way down, and listeners hear one count of 0 at the
    // end instead of one event per page.
    while (!fragments.empty()) {
        Fragment* page = fragments.front().Get();
        fragments.pop_front();
        DestroyPage(page);
        Log("closed", page);
    }
    RaiseCount();
    Hide();
}

void FragmentsController::BackRequest() {
    Fragment* top = CurrentFragment();
    // The page is asked first; true means it has dealt with the request itself, and the stack
    // stays as it is.
    if (top != nullptr && !top->BackRequest()) CloseCurrent();
}

void FragmentsController::Show() {
    // A push while the last close is still waiting keeps the stack up.
    if (pendingClose != -1) {
        // Hide has already cleared showed at this point, so the code below shows the controls
        // again. The cancelled call never raises onClosed: closing the last page and opening
        // another within 0.21 seconds goes unreported as a close.
        tween::Cancel(pendingClose);
        pendingClose = -1;
    }
    if (showed) return;
    showed = true;
    GetGameObject()->SetActive(true);
    if (auto* own = controls.Get()) own->Show();
}

void FragmentsController::Hide() {
    if (!showed) return;
    // The flag falls at once while the object stays active for closeDelay, which leaves the last
    // page and the controls time to hide.
    showed = false;
    if (auto* own = controls.Get()) own->Hide();
    pendingClose = tween::DelayedCall(GetGameObject(), closeDelay, engine::Guarded(engine::Ref<FragmentsController>(this), [this] {
        // The id is cleared and the object switched off before the event, so a listener that opens
        // a page here switches the stack on again and nothing afterwards undoes it.
        pendingClose = -1;
        GetGameObject()->SetActive(false);
        onClosed.Invoke();
    }));
}

void FragmentsController::RaiseCount() { onFragmentsCountChanged.Invoke(FragmentsCount()); }

void FragmentsController::HideCheck() {
    if (showed && fragments.empty()) Hide();
}

void FragmentsController::DestroyPage(Fragment* fragment) {
    if (fragment == nullptr) return;
    fragment->SetScrollControl(nullptr);
    engine::GameObject* object = fragment->GetGameObject();
    if (object->ActiveInHierarchy()) {
        // Hiding may finish later, and the page may be gone by then, so the callback holds a
        // reference it can test instead of a plain pointer.
        const engine::Ref<engine::GameObject> target(object);
        fragment->Hide([target] {
            if (auto* alive = target.Get()) engine::Destroy(alive);
        });
    } else {
        // A page that is not active in the scene skips the hiding step and is destroyed directly.
        engine::Destroy(object);
    }
}

void FragmentsController::Log(const char* what, const Fragment* fragment) const {
    if (fragment == nullptr) return;
    // The count is the one at the time of the call. Callers log after changing the list, so
    // closing one of three pages logs 2.
    engine::LogInfo(fmt::format("Clans: page {} {} ({})", FragmentKindName(fragment->Kind()), what, FragmentsCount()));
}

}  // namespace Clans::UI
