/*
 * Holds the levels of the drill's four parts in lvlList, ordered engine, boer, ladle, storage, and
 * raises them for money, adverts or a detail pack. A button press goes through the limit and price
 * checks to Upgrade, which raises the level first and then refreshes the cells, pauses the loop
 * and swaps the part through the IGarageDrill component. Full swaps run one at a time: RunSwap
 * starts or queues them, and UpgradeState(false) releases the next. Awake must run before a load,
 * since Load clamps the saved levels to the maxLvl set there. GameData.lvlDetails mirrors lvlList
 * and is reassigned after each change.
 */
#include "game/core/garage/Garage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/core/attribution/AttributionEvents.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/SaveKeys.h"
#include "game/core/state/TrustedTime.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "game/core/text/DrillFormatter.h"
#include "game/core/timers/ITimerFactory.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

using Managers::EventManager;
using Save::SaveCreator;
using Save::SaveData;
using Json = nlohmann::ordered_json;

namespace {
// Writes head, then from to to in steps of three, then tail. N has to match the number of values:
// for swapDetailLvls that is 2 + 28 + 2 = 32, the 28 being 4, 7, ... 85. With a larger N the
// unused entries would stay 0 and the last one would no longer be the end marker.
template <size_t N>
constexpr std::array<int32_t, N> Steps(std::initializer_list<int32_t> head, int32_t from, int32_t to,
                                       std::initializer_list<int32_t> tail) {
    std::array<int32_t, N> out{};
    size_t i = 0;
    for (int32_t v : head) out[i++] = v;
    for (int32_t v = from; v <= to; v += 3) out[i++] = v;
    for (int32_t v : tail) out[i++] = v;
    return out;
}

// The end marker (last entry) is never compared.
template <size_t N>
bool IsEntryPlusOne(const std::array<int32_t, N>& table, int32_t lvl) {
    for (size_t i = 0; i + 1 < N; ++i)
        if (table[i] + 1 == lvl) return true;
    return false;
}

std::string LevelText(int32_t lvl) {
    return std::to_string(lvl) + " " + DelvmarLocalizator::GetLocalizationString("BEAM_PRE_LVL", Modificator::ToUpper);
}

// Cells may leave a text unset; it is then skipped.
void SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->SetText(value);
}
}  // namespace

// An entry is the level before the step, so the level reached is the entry plus one. Full swaps
// fall on levels 1, 2, 5, 8, ... 86 and 88, the second table gives 3, 6, ... 84 and the third 4,
// 7, ... 85. Level 87 is in none of them.
const std::array<int32_t, 32> Garage::swapDetailLvls = Steps<32>({0, 1}, 4, 85, {87, 200});
const std::array<int32_t, 29> Garage::secondDetailLvls = Steps<29>({}, 2, 83, {200});
const std::array<int32_t, 29> Garage::thirdDetailLvls = Steps<29>({}, 3, 84, {200});

bool Garage::IsFullSwapLevel(int32_t newLvl) { return IsEntryPlusOne(swapDetailLvls, newLvl); }

// Gives the progress bar's value for a level, or -1 for a level in no table, which
// CheckDetailProgress takes as "leave the bar alone". Levels 5, 6 and 7 give 0, 0.4 and 1, and
// level 8 starts again at 0.
float Garage::ProgressFor(int32_t lvl) {
    if (IsEntryPlusOne(swapDetailLvls, lvl)) return 0.0f;
    if (IsEntryPlusOne(secondDetailLvls, lvl)) return 0.4f;
    if (IsEntryPlusOne(thirdDetailLvls, lvl)) return 1.0f;
    return -1.0f;
}

// Collects the known keys from all entries of the list, so they may sit in one object or be spread
// over several, and a later entry overrides an earlier one. Keys that are absent or of the wrong
// type keep the defaults of SavedGarage.
Garage::SavedGarage Garage::ReadSaved(const Json& list, int32_t maxLvl) {
    SavedGarage saved;
    if (!list.is_array()) return saved;
    // At least 1, because std::clamp needs an upper bound no lower than its lower bound, and an
    // empty configuration gives maxLvl 0.
    const int32_t top = std::max(maxLvl, 1);
    const char* keys[4] = {"eld", "bld", "lld", "sld"};
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        for (size_t i = 0; i < 4; ++i) {
            auto it = entry.find(keys[i]);
            if (it == entry.end() || !it->is_number()) continue;
            const double value = it->get<double>();
            // A damaged level stays within the part's levels.
            saved.levels[i] = std::isfinite(value) ? static_cast<int32_t>(std::clamp(value, 1.0, static_cast<double>(top))) : 1;
        }
        if (auto it = entry.find(SaveKeys::theLastUpdateTimeKey); it != entry.end() && it->is_number()) {
            // The clamp comes before the cast, as converting a double outside the integer's range
            // is undefined. The time is cut to whole units, so 12.9 becomes 12, and a negative one
            // becomes 0.
            const double value = it->get<double>();
            saved.lastUpgrade = std::isfinite(value) ? static_cast<int64_t>(std::clamp(std::trunc(value), 0.0, 2147483647.0)) : 0;
        }
        if (auto it = entry.find(SaveKeys::firstGarageAlertShow); it != entry.end() && it->is_boolean())
            saved.firstGarageAlertShow = it->get<bool>();
    }
    return saved;
}

// The component is held by its base type and cast on each use. The result is null when none is set
// or it does not implement IGarageDrill, so every caller checks it.
IGarageDrill* Garage::Drill() const { return dynamic_cast<IGarageDrill*>(drill.Get()); }

GarageCell* Garage::Cell(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= cells.size()) return nullptr;
    return cells[static_cast<size_t>(index)].Get();
}

int32_t Garage::Rows(int32_t index) const {
    switch (index) {
        case 0: return static_cast<int32_t>(config_.engine.size());
        case 1: return static_cast<int32_t>(config_.boer.size());
        case 2: return static_cast<int32_t>(config_.ladle.size());
        case 3: return static_cast<int32_t>(config_.storage.size());
        default: return 0;
    }
}

// Row k describes level k + 1, so the current level used as an index already points at the next
// level: at level 3, row 3 holds the price of level 4. Returns 0 when there is no next level or no
// row for it.
double Garage::NextPrice(int32_t index) const {
    if (index < 0 || index > 3) return 0.0;
    const int32_t lvl = lvlList[static_cast<size_t>(index)];
    if (lvl >= maxLvl || lvl >= Rows(index) || lvl < 0) return 0.0;
    const size_t row = static_cast<size_t>(lvl);
    switch (index) {
        case 0: return config_.engine[row].price;
        case 1: return config_.boer[row].price;
        case 2: return config_.ladle[row].price;
        default: return config_.storage[row].price;
    }
}

// Adverts asked for the engine's next level, read from the same row as its price. Zero means the
// level is bought with money, and a negative count is treated as zero.
int32_t Garage::NextEngineAdverts() const {
    const int32_t lvl = lvlList[0];
    if (lvl >= maxLvl || lvl < 0 || lvl >= Rows(0)) return 0;
    return std::max(config_.engine[static_cast<size_t>(lvl)].advCount, 0);
}

// Highest level the other parts may reach at this engine level. It reads the row of the engine
// level itself, hence the minus one, unlike NextPrice, which reads the row after it. An engine
// level without a row allows 0, which blocks every part.
int32_t Garage::EngineAllows(int32_t engineLvl) const {
    const int32_t row = engineLvl - 1;
    if (row < 0 || row >= Rows(0)) return 0;
    return config_.engine[static_cast<size_t>(row)].otherDetailLvl;
}

// The comparison is strict because the press adds one level: if the engine allows 5, a part at 4
// may go to 5 and a part at 5 has to wait.
bool Garage::CheckUpgrade(int32_t index) const {
    if (index < 0 || index > 3) return false;
    // The part's next level may reach what the engine allows (its own level), not pass it.
    return lvlList[static_cast<size_t>(index)] < EngineAllows(lvlList[0]);
}

// Looks upward from the next engine level for the first one whose allowance exceeds the part's
// level. With a part at 5 and allowances of 5, 5 and 8 for engine levels 2, 3 and 4, an engine at
// 2 gives 4. If no row is enough, the next engine level is named.
int32_t Garage::NeededEngineLvl(int32_t index) const {
    if (index < 1 || index > 3) return lvlList[0] + 1;
    const int32_t lvl = lvlList[static_cast<size_t>(index)];
    for (int32_t e = lvlList[0] + 1; e <= Rows(0); ++e)
        if (lvl < EngineAllows(e)) return e;
    return lvlList[0] + 1;
}

void Garage::Awake() {
    EventManager::SaveGame.Subscribe(this, &Garage::Save);
    EventManager::LoadGame.Subscribe(this, &Garage::Load);
    EventManager::BuyDetailPack.Subscribe(this, &Garage::SetDetailOfChest);
    EventManager::CallAdvDetail.Subscribe(this, &Garage::IdleAdsDetail);
    EventManager::ColdStart.Subscribe(this, [this] {
        EventManager::SetActualPowerDataEvent(0);
        StartSetDetails();
    });
    EventManager::UpgradeState.Subscribe(this, [this](bool up) {
        if (!up) SwapEnded();
    });
    // VarInit comes first because CreateInfo and BindButtons read the configuration, maxLvl and
    // lvlList that it sets, and the timers started below are created in it.
    VarInit();
    CreateInfo();
    BindButtons();
    const engine::Ref<Garage> self(this);
    if (auto* t = lastupgradeTimer.Get())
        t->StartTimer([self] {
            // The tick holds a Ref rather than a bare this, so a tick that arrives after the
            // garage is gone does nothing.
            if (self && self->lastupgradeTimer) GameData::theLastUpgradeTime = self->lastupgradeTimer->GetTime();
        });
    if (auto* t = lastupgradeOnlineTimer.Get())
        t->StartTimer([self] {
            if (self && self->lastupgradeOnlineTimer) GameData::theLastUpgradeOnlineTime = self->lastupgradeOnlineTimer->GetTime();
        });
}

void Garage::VarInit() {
    config_ = GameConfigurationManager::Instance().detailData;
    ITimerFactory* factory = TimerFactory::Current();
    // Each call makes a separate timer. Without a factory, or when it returns none, a timer
    // component is added to a newly created object, so the two timers below are set in both cases.
    const auto make = [&] {
        CountupTimer* timer = factory != nullptr ? factory->GetEmptyCountupTimer(GetGameObject()) : nullptr;
        if (timer == nullptr) timer = engine::GameObject::Create("CountupTimer", GetGameObject())->AddComponent<CountupTimer>();
        return timer;
    };
    lastupgradeOnlineTimer = make();
    lastupgradeTimer = make();
    // The boer table's length is the last level for all four parts. Row lookups still check their
    // own table, as the others may differ in length.
    maxLvl = static_cast<int32_t>(config_.boer.size());
    GameData::maxDetailsLvl = maxLvl;
    lvlList = {1, 1, 1, 1};
    GameData::lvlDetails.assign(lvlList.begin(), lvlList.end());
}

// Runs once from Awake; a second call would add a second listener to these buttons and one press
// would act twice. Part 0 is left to ResetEngineButton, because its action changes with the level.
void Garage::BindButtons() {
    const engine::Ref<Garage> self(this);
    for (int32_t i = 1; i < 4; ++i)
        if (auto* c = Cell(i); c != nullptr && c->button)
            if (lvlList[static_cast<size_t>(i)] < maxLvl)
                c->button->onClick.AddListener(engine::Guarded(self, [this, i] { UpgradeGold(i); }));
    for (int32_t i = 0; i < 4; ++i)
        if (auto* c = Cell(i); c != nullptr && c->idleAdsUpButton)
            c->idleAdsUpButton->onClick.AddListener(engine::Guarded(self, [this, i] { UpgradeAdv(i); }));
    ResetEngineButton();
}

// The old listeners go first, so repeated calls leave one action on the button. The next level
// decides which: UpgradeEngine when it asks for adverts, otherwise a purchase with money. At the
// last level the button is left without an action.
void Garage::ResetEngineButton() {
    auto* c = Cell(0);
    if (c == nullptr || !c->button) return;
    c->button->onClick.RemoveAllListeners();
    if (lvlList[0] >= maxLvl) return;
    const engine::Ref<Garage> self(this);
    if (NextEngineAdverts() > 0)
        c->button->onClick.AddListener(engine::Guarded(self, [this] { UpgradeEngine(); }));
    else
        c->button->onClick.AddListener(engine::Guarded(self, [this] { UpgradeGold(0); }));
}

void Garage::ResetButtonEventsToAdvUp(int32_t index) {
    auto* c = Cell(index);
    if (c == nullptr || !c->button) return;
    c->button->onClick.RemoveAllListeners();
    c->button->onClick.AddListener(engine::Guarded(engine::Ref<Garage>(this), [this, index] { UpgradeAdv(index); }));
}

void Garage::CreateInfo() {
    for (int32_t i = 0; i < 4; ++i) {
        auto* c = Cell(i);
        if (c == nullptr) continue;
        const int32_t lvl = lvlList[static_cast<size_t>(i)];
        SetText(c->lvlText, LevelText(lvl));
        if (lvl >= maxLvl) {
            SetText(c->priceText, "MAX");
            if (auto* b = c->button.Get()) b->onClick.RemoveAllListeners();
            continue;
        }
        if (i == 0 && NextEngineAdverts() > 0) {
            // Shows the adverts still to watch: with 3 asked for and 1 completed, the cell reads
            // "2ads".
            const int32_t n = NextEngineAdverts() - redyAdsCount;
            SetText(c->adsText, std::to_string(n));
            SetText(c->priceText, std::to_string(n) + "ads");
        } else {
            SetText(c->priceText, DrillFormatter::MoneyKFormatter(NextPrice(i)));
        }
    }
    ResetEngineButton();
}

void Garage::Update() { CheckRedyUpdates(); }

// Runs each frame and rebuilds the count and the flags from zero, so they follow money and levels
// without any other call. An engine level paid with adverts is ready whatever the money. For the
// other parts the engine's limit is tested before the price, so a blocked part shows the engine
// level it needs even when it is affordable. Without a game controller nothing counts as
// affordable.
void Garage::CheckRedyUpdates() {
    redyUpdates = 0;
    GameData::redyUpDetails = {false, false, false, false};
    const auto* gc = gameController.Get();
    const auto affordable = [gc](double price) { return gc != nullptr && gc->SpendMoneyInfo(price); };
    for (int32_t i = 0; i < 4; ++i) {
        auto* c = Cell(i);
        const int32_t lvl = lvlList[static_cast<size_t>(i)];
        bool ready = false;
        if (i == 0) {
            if (lvl < maxLvl && NextEngineAdverts() > 0) {
                ready = true;
                if (c != nullptr) c->SetAdsUpgradeState(true);
            } else if (lvl < maxLvl && affordable(NextPrice(0))) {
                ready = true;
                if (c != nullptr) c->SetAdsUpgradeState(false);
            } else if (c != nullptr) {
                c->SetBtnStatus(0, false);
                c->SetAdsUpgradeState(false);
            }
        } else if (lvl < maxLvl && !CheckUpgrade(i)) {
            // The same rule as the press: the cell names the engine level that lets it go on.
            if (c != nullptr) c->SetNeedEngineLvlState(true, NeededEngineLvl(i));
        } else if (lvl < maxLvl && affordable(NextPrice(i))) {
            ready = true;
        } else if (c != nullptr) {
            c->SetBtnStatus(i, false);
        }
        if (ready) {
            if (c != nullptr) c->SetBtnStatus(i, true);
            ++redyUpdates;
            GameData::redyUpDetails[static_cast<size_t>(i)] = true;
        }
    }
    EventManager::RedyUpdatesCountEvent(redyUpdates);
}

// The limit and last-level checks come before SpendMoney, so a refused press costs nothing.
void Garage::UpgradeGold(int32_t index) {
    if (index < 0 || index > 3) return;
    if (index != 0 && !CheckUpgrade(index)) return;
    if (lvlList[static_cast<size_t>(index)] >= maxLvl) return;
    auto* gc = gameController.Get();
    const double price = NextPrice(index);
    // SpendMoney's result is taken as the amount still lacking, and zero means the price was paid.
    // Without a controller the whole price counts as lacking.
    const double missing = gc != nullptr ? gc->SpendMoney(price) : price;
    if (missing == 0.0) {
        Upgrade(index, false);
        return;
    }
    const engine::Ref<Garage> self(this);
    // The retry calls UpgradeGold again rather than Upgrade, so limits and price are checked
    // afresh with the levels of that moment.
    EventManager::NotEnoughtMoneyEvent(missing, engine::Guarded(self, [this, index] { UpgradeGold(index); }), [] {});
}

void Garage::UpgradeAdv(int32_t index) {
    if (index < 0 || index > 3) return;
    if (lvlList[static_cast<size_t>(index)] >= maxLvl) return;
    if (index != 0 && !CheckUpgrade(index)) return;
    EventManager::CallRewardedAdvertWithActionEvent(engine::Guarded(engine::Ref<Garage>(this), [this, index] {
        // The advert may end after the part reached its last level some other way.
        if (lvlList[static_cast<size_t>(index)] >= maxLvl) return;
        GameData::firstNeverUpgrade = false;
        Upgrade(index, false);
    }));
}

// Counts one completed advert toward the engine's next level. With 3 asked for, the first two
// callbacks leave the count at 1 and 2, and the third raises the level.
void Garage::UpgradeEngine() {
    if (lvlList[0] >= maxLvl) return;
    // Only a completed advert counts toward the level; a skipped or failed one counts nothing.
    EventManager::CallRewardedAdvertWithActionEvent(engine::Guarded(engine::Ref<Garage>(this), [this] {
        if (lvlList[0] >= maxLvl) return;
        ++redyAdsCount;
        if (redyAdsCount >= NextEngineAdverts()) {
            // Cleared before Upgrade, whose CreateInfo subtracts this count from the adverts of
            // the following level.
            redyAdsCount = 0;
            Upgrade(0, false);
        }
        CreateInfo();
    }));
    EventManager::CloseWinAdvBlockEvent();
    CloseGarage();
}

void Garage::CloseGarage() {
    if (auto* b = mineButton.Get()) b->onClick.Invoke();
}

// Pauses only a running loop, so callers such as Upgrade and UpStorageAction can both ask for it
// during one upgrade.
void Garage::PauseLoop() {
    auto* gc = gameController.Get();
    if (gc != nullptr && !gc->GetPauseState()) gc->GamePause();
}

void Garage::RestartTimers() {
    if (auto* t = lastupgradeTimer.Get()) t->RestartTimer();
    if (auto* t = lastupgradeOnlineTimer.Get()) t->RestartTimer();
}

void Garage::ShowAdvertButton(int32_t index, bool show) {
    if (auto* c = Cell(index); c != nullptr && c->idleAdsUpButton) c->idleAdsUpButton->GetGameObject()->SetActive(show);
}

// Raises one part by one level. The level must be stored before SwapPart and CheckDetailProgress
// run, since both read it back from lvlList, and oldLvl is kept beforehand for the drill. Callers
// do the paying and the engine limit check; only the index and the last level are checked here.
void Garage::Upgrade(int32_t index, bool forAdv) {
    (void)forAdv;
    if (index < 0 || index > 3) return;
    int32_t& lvl = lvlList[static_cast<size_t>(index)];
    if (lvl >= maxLvl) return;
    const int32_t oldLvl = lvl;
    ++lvl;
    const int32_t newLvl = lvl;
    GameData::lvlDetails.assign(lvlList.begin(), lvlList.end());
    CreateInfo();
    const bool full = IsFullSwapLevel(newLvl);
    PauseLoop();
    if (full) {
        EventManager::CloseWinAdvBlockEvent();
        CloseGarage();
    }
    RestartTimers();
    ShowAdvertButton(index, false);
    SwapPart(index, oldLvl, full);
    // The picture counts levels from zero, so a part that has reached level 5 is shown as 4.
    if (auto* d = Drill()) d->SetPictureDetail(index, newLvl - 1);
    CheckDetailProgress();
    EventManager::UpgradeDetailEvent();
}

// Expects lvlList to hold the new level already. A full swap goes through RunSwap and may have to
// wait; any other swap is applied at once.
void Garage::SwapPart(int32_t index, int32_t oldLvl, bool full) {
    const int32_t lvl = lvlList[static_cast<size_t>(index)];
    switch (index) {
        case 0: SwapBetteryAndHullAndEngine(full, oldLvl); break;
        case 1:
            if (full) {
                // The levels are captured by value because a queued swap may run after the part
                // has risen again. The power event is sent inside the swap, so it waits in the
                // queue with it.
                RunSwap([this, lvl, oldLvl] {
                    auto* d = Drill();
                    if (d != nullptr) d->SwapBoer(lvl, oldLvl, true);
                    EventManager::SetActualPowerDataEvent(lvl - 1);
                    return d != nullptr;
                });
            } else {
                if (auto* d = Drill()) d->SwapBoer(lvl, oldLvl, false);
                EventManager::SetActualPowerDataEvent(lvl - 1);
            }
            break;
        case 2:
            if (full) {
                RunSwap([this, lvl, oldLvl] {
                    auto* d = Drill();
                    if (d != nullptr) d->SwapLadle(lvl, oldLvl, true);
                    return d != nullptr;
                });
            } else if (auto* d = Drill()) {
                d->SwapLadle(lvl, oldLvl, false);
            }
            break;
        default: UpStorageAction(full, oldLvl); break;
    }
}

// The same steps serve both ways, but only a full swap goes through the queue and has its result
// used. A level without a hull ends early with false, before the level event and the swap, so
// RunSwap moves on to the next entry.
void Garage::SwapBetteryAndHullAndEngine(bool silentOrFull, int32_t oldLvl) {
    const int32_t lvl = lvlList[0];
    const auto swap = [this, lvl, oldLvl, silentOrFull] {
        auto* d = Drill();
        if (d == nullptr) {
            AttributionEvents::EngineLvlEvent(lvl);
            return false;
        }
        if (!d->HasHullFor(lvl)) return false;
        AttributionEvents::EngineLvlEvent(lvl);
        d->SwapBatteryAndEngine(lvl, oldLvl, silentOrFull);
        return silentOrFull;
    };
    if (silentOrFull)
        RunSwap(swap);
    else
        swap();
}

void Garage::UpStorageAction(bool full, int32_t oldLvl) {
    // Does nothing after Upgrade, which has already paused the loop.
    PauseLoop();
    const int32_t lvl = lvlList[3];
    if (full) {
        RunSwap([this, lvl, oldLvl] {
            auto* d = Drill();
            if (d != nullptr) d->SwapStorage(lvl, oldLvl, true);
            return d != nullptr;
        });
    } else if (auto* d = Drill()) {
        d->SwapStorage(lvl, oldLvl, false);
    }
    CreateInfo();
    EventManager::CloseWinAdvBlockEvent();
}

// Starts the swap at once, or queues it while another is running. The function returns true to
// keep later swaps waiting until UpgradeState(false), and false to let the next one go.
void Garage::RunSwap(std::function<bool()> fn) {
    if (swapRunning_) {
        swapQueue_.push_back(std::move(fn));
        return;
    }
    swapRunning_ = fn();
    // A swap that did not start lets the next one go at once.
    while (!swapRunning_ && !swapQueue_.empty()) {
        auto next = std::move(swapQueue_.front());
        swapQueue_.pop_front();
        swapRunning_ = next();
    }
}

void Garage::SwapEnded() {
    if (!swapRunning_) return;
    if (swapQueue_.empty()) {
        swapRunning_ = false;
        return;
    }
    // The drill's end step is still running (it raised this event midway): the next swap starts
    // once it has finished, at the end of the frame, so that end step clears nothing of it.
    StartRoutine(NextSwap());
}

engine::Routine Garage::NextSwap() {
    co_await engine::WaitForEndOfFrame();
    // Has to be cleared before RunSwap, which would otherwise put the entry just taken out back at
    // the end of the queue.
    swapRunning_ = false;
    if (swapQueue_.empty()) co_return;
    auto next = std::move(swapQueue_.front());
    swapQueue_.pop_front();
    RunSwap(std::move(next));
}

engine::Routine Garage::SmallLvlAlert() {
    if (auto* alert = soSmallEngineLvlAlert.Get()) alert->SetActive(true);
    co_await engine::WaitForSeconds(kSmallLvlAlertSeconds);
    if (auto* alert = soSmallEngineLvlAlert.Get()) alert->SetActive(false);
}

// Sets each bar from its part's level. A negative value means the level has no step of its own,
// and the bar keeps what it shows.
void Garage::CheckDetailProgress() {
    for (int32_t i = 0; i < 4; ++i) {
        auto* c = Cell(i);
        if (c == nullptr || !c->detailProgress) continue;
        const float value = ProgressFor(lvlList[static_cast<size_t>(i)]);
        if (value >= 0.0f) c->detailProgress->SetValue(value);
    }
}

// Adds the pack's levels to the parts in the order of lvlList; a shorter list leaves the remaining
// parts alone, and entries past the fourth are ignored. The engine's limit is not consulted, so a
// part can end above it, and CheckUpgrade then holds it until the engine catches up.
void Garage::SetDetailOfChest(const std::vector<int32_t>& newlvlList) {
    const std::array<int32_t, 4> old = lvlList;
    bool changed = false;
    const size_t n = std::min<size_t>(newlvlList.size(), 4);
    for (size_t i = 0; i < n; ++i) {
        if (lvlList[i] >= maxLvl) continue;
        // Levels only grow; an addition that would overflow stops at the last level.
        const int64_t grown = static_cast<int64_t>(lvlList[i]) + std::max(newlvlList[i], 0);
        lvlList[i] = static_cast<int32_t>(std::min<int64_t>(grown, maxLvl));
        changed = true;
    }
    GameData::lvlDetails.assign(lvlList.begin(), lvlList.end());
    if (!changed) return;
    RestartTimers();
    for (int32_t i = 0; i < 4; ++i) ShowAdvertButton(i, false);
    CreateInfo();
    // Only a swap lets the loop go again, so a pack that swaps nothing leaves it running.
    const bool anySwap = std::any_of(newlvlList.begin(), newlvlList.begin() + static_cast<std::ptrdiff_t>(n),
                                     [](int32_t add) { return add > 0; });
    if (auto* gc = gameController.Get(); gc != nullptr && anySwap) gc->GamePause();
    // Runs after all levels are raised, so each swap sees the final ones. Every swap here is a
    // full one whatever the level, so the first can start and the rest wait in RunSwap's queue.
    for (size_t i = 0; i < n; ++i) {
        if (newlvlList[i] <= 0) continue;
        const auto index = static_cast<int32_t>(i);
        if (auto* d = Drill()) d->SetPictureDetail(index, lvlList[i] - 1);
        SwapPart(index, old[i], true);
    }
    CheckDetailProgress();
}

// Offers the advert button on the lowest part only. The strict comparison gives ties to the
// smaller index: levels 3, 2, 2, 5 pick part 1. All buttons are hidden first, so an earlier offer
// does not stay visible.
void Garage::IdleAdsDetail() {
    int32_t lowest = 0;
    for (int32_t i = 1; i < 4; ++i)
        if (lvlList[static_cast<size_t>(i)] < lvlList[static_cast<size_t>(lowest)]) lowest = i;
    for (int32_t i = 0; i < 4; ++i) ShowAdvertButton(i, false);
    ShowAdvertButton(lowest, true);
}

// Without a saved garage list nothing changes and the levels from VarInit remain. The controller's
// entries are read before the timer is set, because firstNeverUpgrade decides its value.
void Garage::Load(const OfflineCalcData&) {
    engine::LogInfo(kTag);
    const Json garage = SaveCreator::GetLoadData(SaveKeys::garageSaveKey);
    if (!garage.is_array()) return;
    const Json gc = SaveCreator::GetLoadData(SaveKeys::gameControllerSaveKey);
    if (gc.is_array()) {
        for (const auto& entry : gc) {
            if (!entry.is_object()) continue;
            if (auto it = entry.find(SaveKeys::firstNeverUpgradeDataKey); it != entry.end() && it->is_boolean())
                GameData::firstNeverUpgrade = it->get<bool>();
            if (GameData::firstStart)
                if (auto it = entry.find(SaveKeys::firstSessionDataKey); it != entry.end() && it->is_boolean())
                    GameData::firstSession = it->get<bool>();
        }
    }
    const SavedGarage saved = ReadSaved(garage, maxLvl);
    lvlList = saved.levels;
    if (auto* t = lastupgradeTimer.Get()) {
        // Time spent away is added to the saved time, so 100 saved and 50 away resume at 150. A
        // negative absence counts as 0, the sum is capped at the largest 32-bit value, and a
        // player who has never upgraded starts from 0.
        const int64_t away = std::max<int64_t>(TrustedTime::TimeFromLastSave(), 0);
        t->SetTime(GameData::firstNeverUpgrade ? 0 : std::min<int64_t>(saved.lastUpgrade + away, 2147483647));
    }
    GameData::firstGarageAlertShow = saved.firstGarageAlertShow;
    // The drill and the cells are set up only while firstStart is set; a later load replaces the
    // levels and the timer's time without a swap here.
    if (GameData::firstStart) SetDetailOnLoad();
    GameData::lvlDetails.assign(lvlList.begin(), lvlList.end());
}

void Garage::SetDetailOnLoad() {
    CreateInfo();
    auto* d = Drill();
    if (d != nullptr) d->SetAllPictureDetails(lvlList);
    EventManager::SetActualPowerDataEvent(lvlList[1] - 1);
    // The bars are updated when all parts were put on, or when there is no drill to put them on.
    // If the drill refuses the set, they keep their values.
    if (d == nullptr || d->SwapDetailOnLoad(lvlList)) CheckDetailProgress();
}

void Garage::StartSetDetails() {
    auto* d = Drill();
    if (d == nullptr) return;
    d->SetFirstLvlConfigData();
    // The picture shows the first parts from the start, not only after the first upgrade.
    d->SetAllPictureDetails(lvlList);
}

// Writes the levels in the order of lvlList, with the time since the last upgrade, or 0 when there
// is no timer.
void Garage::Save() {
    const double last = lastupgradeTimer ? lastupgradeTimer->GetTime() : 0.0;
    SaveCreator::Save(SaveKeys::garageSaveKey,
                            {SaveData(SaveKeys::engineLvlDataKey, lvlList[0]),
                             SaveData(SaveKeys::boerLvlDataKey, lvlList[1]),
                             SaveData(SaveKeys::ladleLvlDataKey, lvlList[2]),
                             SaveData(SaveKeys::storageLvlDataKey, lvlList[3]),
                             SaveData(SaveKeys::theLastUpdateTimeKey, last),
                             SaveData(SaveKeys::firstGarageAlertShow, GameData::firstGarageAlertShow)});
}

}  // namespace Korvel::Delvmar
