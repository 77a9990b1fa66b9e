/*
 * Keeps the header slot filled with a card for the clan event that currently has one, and runs the
 * battle card's timing. The container listens for event changes, offers the event to the present
 * card, and replaces that card if it refuses. A battle card ticks about once a second, derives its
 * state from the clock and the battle data, and synchronizes with the event on a slower timer.
 * Failed synchronizations travel from the card through OnError to the container, which offers a
 * retry. Cards are marked disposed before their object goes, so late callbacks check that flag.
 */
#include "clans/screens/events/EventCards.h"

#include <fmt/format.h>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/screens/LandingParts.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace Clans::UI {

// ---- EventCardsContainer ----

void EventCardsContainer::Inject(ClanCore* coreValue, const ClanFullSettings* settingsValue,
                                 FragmentsController* stack, ErrorController* errors) {
    core = coreValue;
    state = coreValue != nullptr ? std::dynamic_pointer_cast<Clans::State>(coreValue->SharedState()) : nullptr;
    settings = settingsValue;
    fragmentsController = stack;
    errorController = errors;
    // Inject and Start may come in either order; whichever runs second makes the subscription.
    if (started) Subscribe();
}

// The container does not keep the state alive, so callers ask for the events anew each time
// instead of storing the pointer.
Clans::EventsCore* EventCardsContainer::Events() const {
    const auto held = state.lock();
    return held ? held->EventsCore() : nullptr;
}

void EventCardsContainer::Start() {
    started = true;
    Subscribe();
}

void EventCardsContainer::Subscribe() {
    Clans::EventsCore* events = Events();
    // A nonzero token means already subscribed, which makes repeated Inject calls harmless to the
    // subscription.
    if (eventsToken != 0 || events == nullptr) return;
    eventsToken = events->OnEventStateChanged.Add(
        engine::Guarded(engine::Ref<EventCardsContainer>(this), [this](Clans::EventType) { OnEventStateChanged(); }));
    // The delegate reports only later changes, so an event that is already running has to be
    // picked up here.
    OnEventStateChanged();
}

void EventCardsContainer::OnDestroy() {
    if (Clans::EventsCore* events = Events(); events != nullptr && eventsToken != 0) events->OnEventStateChanged.Remove(eventsToken);
    eventsToken = 0;
    if (auto* current = card.Get()) current->OnError.Remove(errorToken);
    errorToken = 0;
}

void EventCardsContainer::OnEventStateChanged() {
    Clans::EventsCore* events = Events();
    if (events == nullptr) return;
    ClanEvent* event = events->GetEventWithCard();
    if (auto* current = card.Get()) {
        // The present card gets the first say. If it accepts the event it stays with its state and
        // subscriptions; a battle card refuses null and events of other types, and is then
        // destroyed.
        if (current->UpdateCardWithEvent(event)) return;
        DestroyCurrentCard();
    }
    if (event == nullptr) return;
    engine::GameObject* cardTemplate = events->GetCardPrefabForEvent(event);
    // The template is checked before copying, so an unsuitable prefab never puts an object into
    // the slot.
    if (cardTemplate == nullptr || cardTemplate->GetComponent<EventCard>() == nullptr) return;
    engine::GameObject* copy = engine::Instantiate(cardTemplate, GetGameObject());
    EventCard* made = copy->GetComponent<EventCard>();
    if (made == nullptr) {
        // A card the engine cannot copy leaves the slot empty.
        engine::LogWarning("EventCardsContainer: the card template's card could not be copied");
        engine::Destroy(copy);
        return;
    }
    // The copy has to be switched on explicitly, since a template may be inactive, as the battle
    // card's is.
    copy->SetActive(true);
    card = made;
    made->Inject(this, core, settings, fragmentsController.Get());
    errorToken = made->OnError.Add(
        engine::Guarded(engine::Ref<EventCardsContainer>(this), [this](Block<> repeat) { OnError(std::move(repeat)); }));
    // This comes last because the card reads the injected core for its clock, and the
    // synchronization it may start can report an error that needs the listener above.
    made->UpdateCardWithEvent(event);
}

void EventCardsContainer::OnError(Block<> repeatBlock) {
    // Errors raised while blocked are dropped, not queued; UnblockErrors makes up for it by asking
    // the card to check itself.
    if (isErrorsBlocked) return;
    auto* plate = errorController.Get();
    if (plate == nullptr) return;
    const engine::Ref<ErrorController> target(plate);
    plate->Show(ClansLocalization::Get("CLANS_ERROR_COMMON_DESCRIPTION", Modificator::DontModify),
                [target, repeatBlock] {
                    // The plate is hidden before the retry, so an error raised during the retry
                    // can show it again without being hidden at once.
                    if (auto* alive = target.Get()) alive->Hide();
                    DelegateUtils::SafeInvoke(repeatBlock);
                });
}

void EventCardsContainer::UnblockErrors() {
    if (!isErrorsBlocked) return;
    isErrorsBlocked = false;
    if (auto* current = card.Get()) current->ExternalCheck();
}

bool EventCardsContainer::IsCurrentCard(const EventCard* value) const { return value != nullptr && card.Get() == value; }

// Empties the slot and detaches the error listener without destroying the card's object.
void EventCardsContainer::ForgetCard() {
    if (auto* current = card.Get()) current->OnError.Remove(errorToken);
    errorToken = 0;
    card = nullptr;
}

void EventCardsContainer::DestroyCurrentCard() {
    // The pointer is read first because ForgetCard clears the slot.
    EventCard* current = card.Get();
    ForgetCard();
    if (current == nullptr) return;
    current->disposed = true;  // it stops before its object goes at the end of the frame
    engine::Destroy(current->GetGameObject());
}

// ---- EventCard ----

void EventCard::Inject(EventCardsContainer* container, ClanCore* coreValue, const ClanFullSettings* settingsValue,
                       FragmentsController* stack) {
    cardsContainer = container;
    core = coreValue;
    settings = settingsValue;
    fragmentsController = stack;
    OnInjectFinish();
}

void EventCard::DestroyCard() {
    if (disposed) return;
    // A card that sits in the slot goes through its container, so the slot and the error token are
    // cleared with it. A card outside the slot destroys itself.
    if (auto* container = cardsContainer.Get(); container != nullptr && container->IsCurrentCard(this)) {
        container->DestroyCurrentCard();
        return;
    }
    disposed = true;
    engine::Destroy(GetGameObject());
}

// OnDestroy is final, so subclasses clean up by overriding this, and have to call the base version
// to clear the listeners and set the flag.
void EventCard::DestroyHandler() {
    OnError.Clear();
    disposed = true;
}

// ---- BattleEventCard ----

int64_t BattleEventCard::Chronometer() const { return Core() != nullptr ? Core()->ActualTime() : 0; }

void BattleEventCard::OnInjectFinish() {}

void BattleEventCard::SetState(CardState value) {
    if (value == state) return;
    state = value;
    OnStateChanged();
}

bool BattleEventCard::UpdateCardWithEvent(ClanEvent* e) {
    if (e == nullptr || e->EventType() != Clans::EventType::Battle) return false;
    // The event is bound and subscribed to only once. Later calls reuse it and just refresh the
    // state and the rating.
    if (battleEvent == nullptr) {
        battleEvent = dynamic_cast<Clans::BattleEvent*>(e);
        if (battleEvent == nullptr) return false;
        if (Core() != nullptr) clansState = std::dynamic_pointer_cast<Clans::State>(Core()->SharedState());
        syncToken = battleEvent->OnSynchronizeFinished.Add(
            engine::Guarded(engine::Ref<BattleEventCard>(this), [this] { OnEventSynchronized(); }));
    }
    // The first state found is taken as it is, also Close or CountDown.
    SetState(DetectNewState());
    // The state was set just above, so this tick normally finds no change and only counts towards
    // the next synchronization. Ticking first would let an initial Close destroy the new card.
    OnTick();
    LoadingRatingData(battleEvent);
    return true;
}

// The order of the checks decides the state. With the next battle at 1000 and the clock at 1200,
// an event that has a battle not in progress gives Close, and one without gives WaitBattle. At
// 900, a finished battle is first EndingBattle until its final data is loaded, then EndBattle
// while a reward is still open, then CountDown.
BattleEventCard::CardState BattleEventCard::DetectNewState() const {
    const Clans::BattleEvent* event = battleEvent;
    if (event == nullptr) return CardState::Undefined;
    const int64_t now = Chronometer();
    const std::shared_ptr<Clans::Battle>& battle = event->Battle();
    const int64_t next = event->NextBattleTime();
    const bool haveBattle = event->HaveBattle();
    if (battle && battle->IsOnProcess(now) && haveBattle) return CardState::InBattle;
    if (next < now) return haveBattle ? CardState::Close : CardState::WaitBattle;
    if (battle && !battle->FinalBattleDataWasLoaded) return CardState::EndingBattle;
    if (battle && (!event->IsBattleRewardTaken(battle->id) ||
                   (!event->IsTopRewardTaken(battle->id) && event->CanTakeTopReward())))
        return CardState::EndBattle;
    if (now < next) return CardState::CountDown;
    // Reached only when the clock equals the next battle time exactly.
    return haveBattle ? CardState::Undefined : CardState::CountDown;
}

// Handles one tick. An unchanged state only runs down the synchronization timer; a changed one
// restarts that timer, contacts the event and then either closes the card or adopts the new state.
void BattleEventCard::OnTick() {
    if (battleEvent == nullptr || Disposed()) return;
    const CardState next = DetectNewState();
    if (next == state) {
        // The timer counts ticks, not seconds of its own: 30 unchanged ticks at one per second
        // give a synchronization about every half minute.
        synchronizeTimer -= 1;
        if (synchronizeTimer <= 0) {
            synchronizeTimer = synchronizePeriod;
            battleEvent->SynchronizeBattle(false);
        }
        return;
    }
    if (next == CardState::EndingBattle) {
        synchronizeTimer = synchronizePeriod;
        battleEvent->SynchronizeBattle(true);
    } else {
        synchronizeTimer = synchronizePeriod;
        battleEvent->Invalidate();
        // The flag is read again in case the call above led to the card's disposal.
        if (Disposed()) return;
        // Close ends the card, and so does falling back to CountDown from a known state, since
        // that battle is over. From Undefined, CountDown is simply adopted.
        if (next == CardState::Close || (next == CardState::CountDown && state != CardState::Undefined)) {
            DestroyCard();
            return;
        }
    }
    // A callback may have changed the state already.
    if (!Disposed() && state != next) SetState(next);
}

void BattleEventCard::Update() {
    if (battleEvent == nullptr) return;
    tickTimer -= static_cast<float>(engine::Time::DeltaTime());
    if (tickTimer > 0) return;
    // The timer is reset, not topped up, so a frame of 3.5 seconds produces one tick and not
    // three.
    tickTimer = tickPeriod;
    OnTick();
}

void BattleEventCard::OnEventSynchronized() {
    if (Disposed() || battleEvent == nullptr) return;
    if (battleEvent->IsSynchronizeSuccess()) {
        LoadingRatingData(battleEvent);
        return;
    }
    Clans::BattleEvent* event = battleEvent;
    ShowError([event] { event->SynchronizeBattle(true); });
}

void BattleEventCard::LoadingRatingData(Clans::BattleEvent* be) {
    // Called before the battle is checked, so a card forgets its old place even when there is no
    // battle to load.
    OnStartLoadingRatingData();
    const std::shared_ptr<Clans::Battle> battle = be != nullptr ? be->Battle() : nullptr;
    if (!battle) return;
    // The loop runs over a copy of the list, because OnClanLoaded can be called from inside it and
    // must not disturb the iteration.
    std::vector<std::shared_ptr<BattleClanData>> clans;
    for (const auto& entry : battle->ClansData()) clans.push_back(entry);
    SetupClansData(clans);
    // Places follow the list order from 1. A null entry is skipped but keeps its place, so the
    // entry after it is not moved up.
    for (size_t i = 0; i < clans.size(); ++i) LoadClan(static_cast<int>(i) + 1, clans[i]);
}

void BattleEventCard::LoadClan(int position, const std::shared_ptr<BattleClanData>& data) {
    if (!data || Core() == nullptr) return;
    const Clans::IState& clans = Core()->State();
    // The user's own clan comes straight from the state, without the cache, so its place is
    // reported before this call returns.
    if (clans.IsUserClan(data->id)) {
        OnClanLoaded(position, clans.Clan(), data);
        return;
    }
    Clans::ClanCache* cache = clans.ClanCache();
    auto failed = [](int64_t code, const std::string& message) {
        engine::LogWarning(fmt::format("LoadClan: {}; {}", code, message));
    };
    if (cache == nullptr) {
        failed(-1, "No clan cache");
        return;
    }
    cache->LoadClanAsync(data->id, false,
                         engine::Guarded(engine::Ref<BattleEventCard>(this),
                                         [this, position, data](std::shared_ptr<Clans::Clan> clan) {
                                             // The answer may arrive after the card was disposed,
                                             // while its object still exists until the end of the
                                             // frame.
                                             if (!Disposed()) OnClanLoaded(position, clan, data);
                                         }),
                         failed);
}

void BattleEventCard::OpenBattle() {
    if (auto* stack = Fragments()) stack->ShowBattleEvent();
}

void BattleEventCard::DestroyHandler() {
    EventCard::DestroyHandler();
    const auto held = clansState.lock();
    Clans::EventsCore* events = held ? held->EventsCore() : nullptr;
    // The stored pointer is compared before it is used: if the state is gone or now holds another
    // battle event, it is not touched and there is nothing to unsubscribe from.
    if (events != nullptr && &events->BattleEvent() == battleEvent && syncToken != 0)
        battleEvent->OnSynchronizeFinished.Remove(syncToken);
    syncToken = 0;
}

}  // namespace Clans::UI
