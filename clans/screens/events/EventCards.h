#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "clans/core/config/ClansConfiguration.h"
#include "clans/core/events/Battle.h"
#include "clans/core/State.h"
#include "clans/core/events/EventsCore.h"
#include "clans/core/model/Clan.h"
#include "clans/fragments/FragmentsController.h"
#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"

class ClanCore;

namespace Clans::UI {

class ErrorController;
class EventCard;


// The landing header's slot for the current clan event's card.
class EventCardsContainer : public engine::Component {
public:
    void Inject(ClanCore* core, const ClanFullSettings* settings, FragmentsController* fragmentsController,
                ErrorController* errorController);
    void BlockErrors() { isErrorsBlocked = true; }
    void UnblockErrors();
    bool IsCurrentCard(const EventCard* value) const;
    void DestroyCurrentCard();
    EventCard* Card() const { return card.Get(); }
    bool ErrorsBlocked() const { return isErrorsBlocked; }

    void Start() override;
    void OnDestroy() override;

private:
    void Subscribe();
    // Null once the clans core has taken its events out of the state (it went first).
    Clans::EventsCore* Events() const;
    void OnEventStateChanged();
    void OnError(Block<> repeatBlock);
    void ForgetCard();

    ClanCore* core = nullptr;
    std::weak_ptr<Clans::State> state;
    const ClanFullSettings* settings = nullptr;
    engine::Ref<FragmentsController> fragmentsController;
    engine::Ref<EventCard> card;
    engine::Ref<ErrorController> errorController;
    bool isErrorsBlocked = false;
    bool started = false;
    uint64_t eventsToken = 0;
    uint64_t errorToken = 0;
};

// A card about one clan event, shown in the header's slot.
class EventCard : public engine::Component {
public:
    void Inject(EventCardsContainer* cardsContainer, ClanCore* core, const ClanFullSettings* settings,
                FragmentsController* fragmentsController);
    void DestroyCard();
    void ShowError(Block<> repeatBlock) { OnError.Invoke(repeatBlock); }
    bool Disposed() const { return disposed; }
    FragmentsController* Fragments() const { return fragmentsController.Get(); }
    ClanCore* Core() const { return core; }
    const ClanFullSettings* Settings() const { return settings; }

    // Asked to check itself again once errors are shown again.
    virtual void ExternalCheck() = 0;
    // Takes this event, or refuses it.
    virtual bool UpdateCardWithEvent(ClanEvent* e) = 0;

    // The retry to offer.
    Event<Block<>> OnError;

    void OnDestroy() final { DestroyHandler(); }

protected:
    EventCard() = default;
    EventCard(const EventCard&) = default;
    virtual void DestroyHandler();
    virtual void OnInjectFinish() {}

private:
    friend class EventCardsContainer;
    engine::Ref<EventCardsContainer> cardsContainer;
    bool disposed = false;
    engine::Ref<FragmentsController> fragmentsController;
    ClanCore* core = nullptr;
    const ClanFullSettings* settings = nullptr;
};

// The clan battle's card: its timing over the battle event and the trusted clock; a concrete card
// draws each state and the clans' rows.
class BattleEventCard : public EventCard {
public:
    static constexpr float tickPeriod = 1.0f;
    static constexpr float synchronizePeriod = 30;  // ticks

    enum class CardState : int {
        Undefined = 0,
        CountDown = 1,
        WaitBattle = 2,
        InBattle = 3,
        EndingBattle = 4,
        EndBattle = 5,
        Close = 6,
    };

    CardState State() const { return state; }
    void SetState(CardState value);
    Clans::BattleEvent* BattleEvent() const { return battleEvent; }
    // The trusted time, Unix seconds.
    int64_t Chronometer() const;
    float SynchronizeTimer() const { return synchronizeTimer; }
    float TickTimer() const { return tickTimer; }

    bool UpdateCardWithEvent(ClanEvent* e) override;
    CardState DetectNewState() const;
    void OpenBattle();

    void Update() override;

protected:
    BattleEventCard() = default;
    BattleEventCard(const BattleEventCard&) = default;
    void DestroyHandler() override;
    void OnInjectFinish() override;

    virtual void OnTick();
    virtual void OnStateChanged() {}
    virtual void OnStartLoadingRatingData() = 0;
    virtual void SetupClansData(const std::vector<std::shared_ptr<BattleClanData>>& clansData) = 0;
    virtual void OnClanLoaded(int position, const std::shared_ptr<Clans::Clan>& clan,
                              const std::shared_ptr<BattleClanData>& data) = 0;

private:
    void OnEventSynchronized();
    void LoadingRatingData(Clans::BattleEvent* be);
    void LoadClan(int position, const std::shared_ptr<BattleClanData>& data);

    float tickTimer = tickPeriod;
    float synchronizeTimer = synchronizePeriod;
    CardState state = CardState::Undefined;
    Clans::BattleEvent* battleEvent = nullptr;
    std::weak_ptr<Clans::State> clansState;  // the battle event is there while the core lives
    uint64_t syncToken = 0;
};

}  // namespace Clans::UI
