/*
 * Connects a page to the running clan battle and fetches the clans that compete in it. Inject
 * supplies the core and settings, and OnPageStart subscribes to the battle's synchronisation. Each
 * synchronisation resets the view through the hooks, passes on the list of clans and then loads
 * every clan's record, reported by its position in that list. Answers can come after the page was
 * closed, so they are checked before use.
 */
#include "clans/fragments/battle/BattleEventFragment.h"

#include <fmt/format.h>

#include "clans/core/ClanCore.h"
#include "clans/core/events/EventsCore.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/fragments/FragmentsController.h"
#include "foundation/core/ColorUtils.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace Clans::UI {

BattleEventFragment::BattleEventFragment() : loaderColor(ColorUtils::FromHex(0x385680FFu)) {}

void BattleEventFragment::Inject(ClanCore* coreValue, const ClanFullSettings* settingsValue) {
    core = coreValue;
    // Held weakly, so the page does not keep the state alive; the accessors below return null once
    // it is gone.
    state = coreValue != nullptr ? std::dynamic_pointer_cast<Clans::State>(coreValue->SharedState()) : nullptr;
    settings = settingsValue;
    // Called last, so an override finds the core, state and settings already in place.
    OnInjectFinished();
}

const PredefinedIconsContainer* BattleEventFragment::ProfileIcons() const {
    return settings != nullptr && settings->configuration ? &settings->configuration->profileIcons : nullptr;
}

const PredefinedIconsContainer* BattleEventFragment::ClanIcons() const {
    return settings != nullptr && settings->configuration ? &settings->configuration->clanIcons : nullptr;
}

Clans::EventsCore* BattleEventFragment::EventsCore() const {
    const auto held = state.lock();
    return held ? held->EventsCore() : nullptr;
}

Clans::BattleEvent* BattleEventFragment::BattleEvent() const {
    Clans::EventsCore* events = EventsCore();
    return events != nullptr ? &events->BattleEvent() : nullptr;
}

// A closed page still exists while it hides, so a check that the object is alive is not enough for
// late answers.
bool BattleEventFragment::Closed() const {
    const FragmentsController* stack = Controller();
    return Disposed() || stack == nullptr || !stack->Contains(this);
}

void BattleEventFragment::OnPageStart() {
    Fragment::OnPageStart();
    if (Clans::BattleEvent* battle = BattleEvent()) {
        syncToken = battle->OnSynchronizeFinished.Add(
            engine::Guarded(engine::Ref<BattleEventFragment>(this), [this] { OnEventSyncrhonized(); }));
    }
}

void BattleEventFragment::OnPageDestroy() {
    Fragment::OnPageDestroy();
    // A token of 0 means not subscribed, as when no battle event was there at start.
    if (Clans::BattleEvent* battle = BattleEvent(); battle != nullptr && syncToken != 0) battle->OnSynchronizeFinished.Remove(syncToken);
    syncToken = 0;
}

void BattleEventFragment::OnFrame() {
    // With 0.01 seconds left, a frame of 0.05 brings the timer to -0.04; it restarts at 1.0, not
    // 0.96.
    tickTimer -= static_cast<float>(engine::Time::DeltaTime());
    if (tickTimer > 0) return;
    // What is left over is dropped: at most one tick a frame, no catching up.
    tickTimer = tickPeriod;
    OnTick();
}

void BattleEventFragment::OnEventSyncrhonized() {
    // Runs even when there is no battle, so the view drops its old content in that case too.
    OnStartLoadingRatingData();
    Clans::BattleEvent* event = BattleEvent();
    const std::shared_ptr<Clans::Battle> battle = event != nullptr ? event->Battle() : nullptr;
    if (!battle) return;
    std::vector<std::shared_ptr<BattleClanData>> clans;
    for (const auto& entry : battle->ClansData()) clans.push_back(entry);
    SetupClansData(clans);
    // The view is set up before the first request, so its rows exist even if an answer comes at
    // once. Positions start at 1, and an empty entry keeps its position although nothing is loaded
    // for it.
    for (size_t i = 0; i < clans.size(); ++i) LoadClan(static_cast<int>(i) + 1, clans[i]);
}

void BattleEventFragment::LoadClan(int position, const std::shared_ptr<BattleClanData>& entry) {
    if (!entry || core == nullptr) return;
    const engine::Ref<BattleEventFragment> self(this);
    // A closed page shows nothing more.
    auto loaded = engine::Guarded(self, [this, position, entry](std::shared_ptr<Clans::Clan> clan) {
        if (!Closed()) OnClanLoaded(position, clan, entry);
    });
    auto failed = [](int64_t code, const std::string& message) {
        engine::LogWarning(fmt::format("LoadClan: {}; {}", code, message));
    };
    // The user's own clan is requested through the core, the others through the clan cache. A
    // failure is just logged, so the view keeps what SetupClansData put there.
    if (core->State().IsUserClan(entry->id)) {
        core->GetClan(core->State().Clan(), loaded, failed);
        return;
    }
    if (Clans::ClanCache* cache = core->State().ClanCache()) {
        cache->LoadClanAsync(entry->id, false, loaded, failed);
    } else {
        failed(-1, "No clan cache");
    }
}

void BattleEventFragment::OpenClanFragment(const std::shared_ptr<Clans::Clan>& clan) {
    if (!clan) return;
    if (FragmentsController* stack = Controller()) stack->ShowClanInfo(clan);
}

void BattleEventFragment::OpenPlayerFragment(const std::shared_ptr<ClanUser>& user) {
    if (!user) return;
    // The loader covers the page until the clan arrives. Failure and success both hide it; if the
    // page was closed meanwhile, it is left to go with the page.
    ShowLoader("", loaderColor);
    Clans::ClanCache* cache = core != nullptr ? core->State().ClanCache() : nullptr;
    const engine::Ref<BattleEventFragment> self(this);
    auto failed = engine::Guarded(self, [this](int64_t code, const std::string& message) {
        engine::LogInfo(fmt::format("OpenPlayerFragment: {}; {}", code, message));
        HideLoader();
    });
    if (cache == nullptr) {
        // Calls the failure handler directly, so a missing cache also takes the loader away.
        failed(-1, "No clan cache");
        return;
    }
    cache->LoadClanAsync(user->ClanId, false,
                         engine::Guarded(self, [this, user](std::shared_ptr<Clans::Clan> clan) {
                             // A page closed meanwhile opens nothing.
                             if (Closed()) return;
                             if (FragmentsController* stack = Controller()) stack->ShowPlayerInfo(user->Id, user, clan);
                             HideLoader();
                         }),
                         failed);
}

}  // namespace Clans::UI
