#include "platform/sdk/ads/MediationSdk.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace sdk::ads {

namespace {

std::shared_ptr<IMediationSdk>& Slot() {
    static std::shared_ptr<IMediationSdk> sdk;
    return sdk;
}

// Copies the handler first: it may replace itself while it runs.
void Fire(const UnitCallback& callback, const std::string& unitId) {
    if (UnitCallback copy = callback) copy(unitId);
}
void Fire(const UnitErrorCallback& callback, const std::string& unitId, int32_t code) {
    if (UnitErrorCallback copy = callback) copy(unitId, code);
}

bool Lookup(const std::map<std::string, bool, std::less<>>& units, std::string_view unitId) {
    const auto it = units.find(unitId);
    return it != units.end() && it->second;
}

const char* KindName(AdKind kind) { return kind == AdKind::Rewarded ? "rewarded" : "interstitial"; }

}  // namespace

// ---- Fake

void FakeMediationSdk::Initialize(std::function<void()> onInitialized) {
    ++initializeCalls;
    if (onInitialized) onInitialized_.push_back(std::move(onInitialized));
}

void FakeMediationSdk::CompleteInitialization() {
    initialized_ = true;
    auto callbacks = std::move(onInitialized_);
    onInitialized_.clear();
    for (auto& callback : callbacks) callback();
}

void FakeMediationSdk::LoadRewardedAd(const std::string& unitId) {
    loads.push_back({AdKind::Rewarded, unitId});
    if (autoFill) rewardedReady_[unitId] = true;
}

bool FakeMediationSdk::IsRewardedAdReady(std::string_view unitId) const { return Lookup(rewardedReady_, unitId); }

void FakeMediationSdk::ShowRewardedAd(const std::string& unitId) {
    shows.push_back({AdKind::Rewarded, unitId});
    rewardedReady_[unitId] = false;
}

void FakeMediationSdk::LoadInterstitial(const std::string& unitId) {
    loads.push_back({AdKind::Interstitial, unitId});
    if (autoFill) interstitialReady_[unitId] = true;
}

bool FakeMediationSdk::IsInterstitialReady(std::string_view unitId) const {
    return Lookup(interstitialReady_, unitId);
}

void FakeMediationSdk::ShowInterstitial(const std::string& unitId) {
    shows.push_back({AdKind::Interstitial, unitId});
    interstitialReady_[unitId] = false;
}

void FakeMediationSdk::SetReady(AdKind kind, const std::string& unitId, bool ready) {
    (kind == AdKind::Rewarded ? rewardedReady_ : interstitialReady_)[unitId] = ready;
}

void FakeMediationSdk::FireRewardedLoaded(const std::string& unitId) {
    rewardedReady_[unitId] = true;
    Fire(rewarded_.loaded, unitId);
}
void FakeMediationSdk::FireRewardedLoadFailed(const std::string& unitId, int32_t code) {
    rewardedReady_[unitId] = false;
    Fire(rewarded_.loadFailed, unitId, code);
}
void FakeMediationSdk::FireRewardedDisplayFailed(const std::string& unitId, int32_t code) {
    Fire(rewarded_.displayFailed, unitId, code);
}
void FakeMediationSdk::FireRewardedDisplayed(const std::string& unitId) { Fire(rewarded_.displayed, unitId); }
void FakeMediationSdk::FireRewardedClicked(const std::string& unitId) { Fire(rewarded_.clicked, unitId); }
void FakeMediationSdk::FireRewardReceived(const std::string& unitId) { Fire(rewarded_.rewardReceived, unitId); }
void FakeMediationSdk::FireRewardedHidden(const std::string& unitId) { Fire(rewarded_.hidden, unitId); }
void FakeMediationSdk::FireInterstitialLoaded(const std::string& unitId) {
    interstitialReady_[unitId] = true;
    Fire(interstitial_.loaded, unitId);
}
void FakeMediationSdk::FireInterstitialLoadFailed(const std::string& unitId, int32_t code) {
    interstitialReady_[unitId] = false;
    Fire(interstitial_.loadFailed, unitId, code);
}
void FakeMediationSdk::FireInterstitialDisplayFailed(const std::string& unitId, int32_t code) {
    Fire(interstitial_.displayFailed, unitId, code);
}
void FakeMediationSdk::FireInterstitialHidden(const std::string& unitId) { Fire(interstitial_.hidden, unitId); }

void FakeMediationSdk::PlayRewarded(const std::string& unitId, bool watchedToEnd) {
    FireRewardedDisplayed(unitId);
    if (watchedToEnd) FireRewardReceived(unitId);
    FireRewardedHidden(unitId);
}

// ---- Desktop

DesktopMediationSdk::DesktopMediationSdk(DesktopAdsOptions options) : options_(options) {}

void DesktopMediationSdk::Initialize(std::function<void()> onInitialized) {
    if (!sdkKeySet_) engine::LogWarning("Test adverts: initialising without an SDK key");
    if (onInitialized) onInitialized_.push_back(std::move(onInitialized));
    Post([this] {
        initialized_ = true;
        auto callbacks = std::move(onInitialized_);
        onInitialized_.clear();
        for (auto& callback : callbacks) callback();
    });
}

bool DesktopMediationSdk::IsReady(AdKind kind, std::string_view unitId) const {
    const Units& units = kind == AdKind::Rewarded ? rewardedUnits_ : interstitialUnits_;
    const auto it = units.find(unitId);
    return it != units.end() && it->second.ready;
}

void DesktopMediationSdk::Load(AdKind kind, const std::string& unitId) {
    if (unitId.empty() || !initialized_) {
        engine::LogWarning(std::string("Test adverts: cannot load a ") + KindName(kind) +
                           (unitId.empty() ? " advert without a unit id" : " advert before initialisation"));
        Post([this, kind, unitId] {
            Fire(kind == AdKind::Rewarded ? rewarded_.loadFailed : interstitial_.loadFailed, unitId, kNoFillCode);
        });
        return;
    }
    Unit& unit = UnitsOf(kind)[unitId];
    if (unit.ready || unit.loadLeft) return;  // one advert per unit at a time
    unit.loadLeft = options_.loadSeconds;
}

void DesktopMediationSdk::Show(AdKind kind, const std::string& unitId) {
    const auto fail = [this, kind, unitId] {
        Fire(kind == AdKind::Rewarded ? rewarded_.displayFailed : interstitial_.displayFailed, unitId,
             kDisplayFailedCode);
    };
    if (showing_ || !IsReady(kind, unitId)) {
        Post(fail);
        return;
    }
    UnitsOf(kind)[unitId].ready = false;
    AdvertChoice choice = options_.defaultChoice;
    if (options_.headless && !choices_.empty()) {
        choice = choices_.front();
        choices_.pop_front();
    }
    if (choice == AdvertChoice::FailDisplay) {
        engine::LogInfo(std::string("Test advert: the ") + KindName(kind) + " advert could not be displayed");
        Post(fail);
        return;
    }
    showingChoice_ = choice;
    showing_ = Showing{kind, unitId, 0, options_.advertSeconds, false};
    engine::LogInfo(std::string("Test advert: ") + KindName(kind) + " advert open (" + unitId + ")");
    if (kind == AdKind::Rewarded) Post([this, unitId] { Fire(rewarded_.displayed, unitId); });
}

void DesktopMediationSdk::Update(double unscaledSeconds) {
    const double dt = unscaledSeconds > 0 ? unscaledSeconds : 0;
    for (const AdKind kind : {AdKind::Rewarded, AdKind::Interstitial}) {
        for (auto& [unitId, unit] : UnitsOf(kind)) {
            if (!unit.loadLeft) continue;
            *unit.loadLeft -= dt;
            if (*unit.loadLeft > 0) continue;
            unit.loadLeft.reset();
            unit.ready = options_.fill;
            const std::string id = unitId;
            if (options_.fill) {
                Post([this, kind, id] { Fire(kind == AdKind::Rewarded ? rewarded_.loaded : interstitial_.loaded, id); });
            } else {
                Post([this, kind, id] {
                    Fire(kind == AdKind::Rewarded ? rewarded_.loadFailed : interstitial_.loadFailed, id, kNoFillCode);
                });
            }
        }
    }
    if (showing_) {
        showing_->elapsed += dt;
        const bool atEnd = showing_->elapsed >= showing_->duration;
        const bool watching = !options_.headless || showingChoice_ == AdvertChoice::WatchToEnd;
        if (atEnd && showing_->kind == AdKind::Rewarded && !showing_->rewarded && watching) {
            showing_->rewarded = true;
            engine::LogInfo("Test advert: watched to the end");
            Post([this, id = showing_->unitId] { Fire(rewarded_.rewardReceived, id); });
        }
        if (atEnd && options_.headless) CloseAdvert();
    }
    auto calls = std::move(pending_);
    pending_.clear();
    for (auto& call : calls) call();
}

void DesktopMediationSdk::CloseAdvert() {
    if (!showing_) return;
    const Showing closed = *showing_;
    showing_.reset();
    engine::LogInfo(std::string("Test advert: ") + KindName(closed.kind) + " advert closed" +
                    (closed.kind == AdKind::Rewarded && !closed.rewarded ? " without a reward" : ""));
    Post([this, closed] { Fire(closed.kind == AdKind::Rewarded ? rewarded_.hidden : interstitial_.hidden, closed.unitId); });
}

void DesktopMediationSdk::ClickAdvert() {
    if (!showing_ || showing_->kind != AdKind::Rewarded) return;
    Post([this, id = showing_->unitId] { Fire(rewarded_.clicked, id); });
}

int DriveWithFrames(const std::shared_ptr<DesktopMediationSdk>& sdk) {
    std::weak_ptr<DesktopMediationSdk> weak = sdk;
    return engine::Engine::Current().AddFrameHook(engine::FramePhase::Update, [weak] {
        if (auto live = weak.lock()) live->Update(engine::Time::UnscaledDeltaTime());
    });
}

void SetActive(std::shared_ptr<IMediationSdk> sdk) { Slot() = std::move(sdk); }
IMediationSdk* Active() { return Slot().get(); }

ScopedSdk::ScopedSdk(std::shared_ptr<IMediationSdk> sdk) : previous_(std::move(Slot())) { Slot() = std::move(sdk); }
ScopedSdk::~ScopedSdk() { Slot() = std::move(previous_); }

}  // namespace sdk::ads
