#pragma once

#include <memory>
#include <vector>

#include "clans/core/State.h"
#include "clans/core/config/ClansConfiguration.h"
#include "clans/core/events/Battle.h"
#include "clans/core/model/Clan.h"
#include "clans/core/model/ClanUser.h"
#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentsController.h"

class ClanCore;

namespace Clans {
class BattleEvent;
class EventsCore;
}  // namespace Clans

namespace Clans::UI {

// The clan battle's page: after each synchronisation of the battle it loads the competing clans
// and hands them to its view hooks (empty here; a game's page design draws in them).
class BattleEventFragment : public Fragment {
public:
    static constexpr float tickPeriod = 1.0f;

    engine::Color loaderColor;

    BattleEventFragment();
    void Inject(ClanCore* core, const ClanFullSettings* settings);
    FragmentKind Kind() const override { return FragmentKind::BattleEvent; }
    void OnPageStart() override;
    void OnPageDestroy() override;
    void Update() override { OnFrame(); }

    // For the views' controls.
    void OpenClanFragment(const std::shared_ptr<Clans::Clan>& clan);
    void OpenPlayerFragment(const std::shared_ptr<ClanUser>& user);

    ClanCore* Core() const { return core; }
    const ClanFullSettings* Settings() const { return settings; }
    const PredefinedIconsContainer* ProfileIcons() const;
    const PredefinedIconsContainer* ClanIcons() const;
    Clans::EventsCore* EventsCore() const;
    Clans::BattleEvent* BattleEvent() const;
    float TickTimer() const { return tickTimer; }
    // Destroyed, or taken off the stack and sliding out.
    bool Closed() const;

protected:
    BattleEventFragment(const BattleEventFragment&) = default;

    virtual void OnInjectFinished() {}
    virtual void OnFrame();
    virtual void OnEventSyncrhonized();
    virtual void OnTick() {}
    virtual void OnClanLoaded(int /*position*/, const std::shared_ptr<Clans::Clan>& /*clan*/,
                              const std::shared_ptr<BattleClanData>& /*data*/) {}
    virtual void OnStartLoadingRatingData() {}
    virtual void SetupClansData(const std::vector<std::shared_ptr<BattleClanData>>& /*clansData*/) {}

private:
    void LoadClan(int position, const std::shared_ptr<BattleClanData>& entry);

    float tickTimer = tickPeriod;
    ClanCore* core = nullptr;
    std::weak_ptr<Clans::State> state;  // its events are there while the core lives
    const ClanFullSettings* settings = nullptr;
    uint64_t syncToken = 0;
};

}  // namespace Clans::UI
