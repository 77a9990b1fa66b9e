#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::ads {

using UnitCallback = std::function<void(const std::string& unitId)>;
using UnitErrorCallback = std::function<void(const std::string& unitId, int32_t code)>;

struct RewardedCallbacks {
    UnitCallback loaded;
    UnitErrorCallback loadFailed;
    UnitErrorCallback displayFailed;
    UnitCallback displayed;
    UnitCallback clicked;
    UnitCallback hidden;
    UnitCallback rewardReceived;
};

struct InterstitialCallbacks {
    UnitCallback loaded;
    UnitErrorCallback loadFailed;
    UnitErrorCallback displayFailed;
    UnitCallback hidden;
};

// The ads mediation SDK. Every call names its advert unit by id; callbacks arrive on the main
// thread and never from inside the call that caused them. A shown advert is used up: its unit is
// not ready again until a new load completes.
class IMediationSdk {
public:
    virtual ~IMediationSdk() = default;

    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    virtual void Initialize(std::function<void()> onInitialized) = 0;
    virtual bool IsInitialized() const = 0;
    // Replace the handlers of each kind (empty members are skipped).
    virtual void SetRewardedCallbacks(RewardedCallbacks callbacks) = 0;
    virtual void SetInterstitialCallbacks(InterstitialCallbacks callbacks) = 0;

    virtual void LoadRewardedAd(const std::string& unitId) = 0;
    // Polled every frame: allocates nothing.
    virtual bool IsRewardedAdReady(std::string_view unitId) const = 0;
    virtual void ShowRewardedAd(const std::string& unitId) = 0;

    virtual void LoadInterstitial(const std::string& unitId) = 0;
    virtual bool IsInterstitialReady(std::string_view unitId) const = 0;
    virtual void ShowInterstitial(const std::string& unitId) = 0;
};

enum class AdKind { Rewarded, Interstitial };

// For tests: records every call and fires each callback only when the test says so.
class FakeMediationSdk : public IMediationSdk {
public:
    struct Call {
        AdKind kind;
        std::string unitId;
        bool operator==(const Call&) const = default;
    };

    std::string sdkKey;
    int initializeCalls = 0;
    std::vector<Call> loads;
    std::vector<Call> shows;
    // A load makes its unit ready and reports "loaded" at once.
    bool autoFill = false;

    void SetSdkKey(const std::string& key) override { sdkKey = key; }
    void Initialize(std::function<void()> onInitialized) override;
    bool IsInitialized() const override { return initialized_; }
    void SetRewardedCallbacks(RewardedCallbacks callbacks) override { rewarded_ = std::move(callbacks); }
    void SetInterstitialCallbacks(InterstitialCallbacks callbacks) override { interstitial_ = std::move(callbacks); }

    void LoadRewardedAd(const std::string& unitId) override;
    bool IsRewardedAdReady(std::string_view unitId) const override;
    void ShowRewardedAd(const std::string& unitId) override;
    void LoadInterstitial(const std::string& unitId) override;
    bool IsInterstitialReady(std::string_view unitId) const override;
    void ShowInterstitial(const std::string& unitId) override;

    // Scripting.
    void CompleteInitialization();
    void SetReady(AdKind kind, const std::string& unitId, bool ready);
    void FireRewardedLoaded(const std::string& unitId);  // also makes it ready
    void FireRewardedLoadFailed(const std::string& unitId, int32_t code);
    void FireRewardedDisplayFailed(const std::string& unitId, int32_t code);
    void FireRewardedDisplayed(const std::string& unitId);
    void FireRewardedClicked(const std::string& unitId);
    void FireRewardReceived(const std::string& unitId);
    void FireRewardedHidden(const std::string& unitId);
    void FireInterstitialLoaded(const std::string& unitId);
    void FireInterstitialLoadFailed(const std::string& unitId, int32_t code);
    void FireInterstitialDisplayFailed(const std::string& unitId, int32_t code);
    void FireInterstitialHidden(const std::string& unitId);
    // Displayed, then (when watched to the end) reward received, then hidden.
    void PlayRewarded(const std::string& unitId, bool watchedToEnd);

private:
    bool initialized_ = false;
    std::vector<std::function<void()>> onInitialized_;
    RewardedCallbacks rewarded_;
    InterstitialCallbacks interstitial_;
    std::map<std::string, bool, std::less<>> rewardedReady_;
    std::map<std::string, bool, std::less<>> interstitialReady_;
};

// What the player does with a desktop test advert when nobody is at the window.
enum class AdvertChoice { WatchToEnd, Close, FailDisplay };

struct DesktopAdsOptions {
    double loadSeconds = 1.0;
    double advertSeconds = 5.0;
    // False: every load fails with kNoFillCode.
    bool fill = true;
    // Headless: each advert ends by itself after advertSeconds, as the next queued choice (or the
    // default one) says. Otherwise the advert stays open until the presenter closes it.
    bool headless = true;
    AdvertChoice defaultChoice = AdvertChoice::WatchToEnd;
};

// Desktop adverts: a test advert that the player watches to its end (reward) or closes (skip).
// Time moves only through Update, which the frame driver calls with unscaled frame time.
class DesktopMediationSdk : public IMediationSdk {
public:
    static constexpr int32_t kNoFillCode = 204;
    static constexpr int32_t kDisplayFailedCode = -1;

    explicit DesktopMediationSdk(DesktopAdsOptions options = {});

    void SetSdkKey(const std::string& key) override { sdkKeySet_ = !key.empty(); }
    void Initialize(std::function<void()> onInitialized) override;
    bool IsInitialized() const override { return initialized_; }
    void SetRewardedCallbacks(RewardedCallbacks callbacks) override { rewarded_ = std::move(callbacks); }
    void SetInterstitialCallbacks(InterstitialCallbacks callbacks) override { interstitial_ = std::move(callbacks); }

    void LoadRewardedAd(const std::string& unitId) override { Load(AdKind::Rewarded, unitId); }
    bool IsRewardedAdReady(std::string_view unitId) const override { return IsReady(AdKind::Rewarded, unitId); }
    void ShowRewardedAd(const std::string& unitId) override { Show(AdKind::Rewarded, unitId); }
    void LoadInterstitial(const std::string& unitId) override { Load(AdKind::Interstitial, unitId); }
    bool IsInterstitialReady(std::string_view unitId) const override { return IsReady(AdKind::Interstitial, unitId); }
    void ShowInterstitial(const std::string& unitId) override { Show(AdKind::Interstitial, unitId); }

    void Update(double unscaledSeconds);

    // The headless player's next choices, used one per advert before the default.
    void QueueChoice(AdvertChoice choice) { choices_.push_back(choice); }

    // The open advert, for a presenter.
    struct Showing {
        AdKind kind;
        std::string unitId;
        double elapsed = 0;
        double duration = 0;
        bool rewarded = false;  // the reward was granted
    };
    const std::optional<Showing>& Current() const { return showing_; }
    // The player closes the open advert (after its end, a rewarded one has paid out).
    void CloseAdvert();
    void ClickAdvert();

private:
    struct Unit {
        bool ready = false;
        std::optional<double> loadLeft;
    };
    using Units = std::map<std::string, Unit, std::less<>>;

    Units& UnitsOf(AdKind kind) { return kind == AdKind::Rewarded ? rewardedUnits_ : interstitialUnits_; }
    bool IsReady(AdKind kind, std::string_view unitId) const;
    void Load(AdKind kind, const std::string& unitId);
    void Show(AdKind kind, const std::string& unitId);
    void Finish(bool rewardGranted);
    void Post(std::function<void()> call) { pending_.push_back(std::move(call)); }

    DesktopAdsOptions options_;
    bool sdkKeySet_ = false;
    bool initialized_ = false;
    std::vector<std::function<void()>> onInitialized_;
    RewardedCallbacks rewarded_;
    InterstitialCallbacks interstitial_;
    Units rewardedUnits_;
    Units interstitialUnits_;
    std::optional<Showing> showing_;
    AdvertChoice showingChoice_ = AdvertChoice::WatchToEnd;
    std::deque<AdvertChoice> choices_;
    std::vector<std::function<void()>> pending_;
};

// Advances a desktop SDK with the current engine's unscaled frame time, in the Update phase.
// Returns the hook id; the hook does nothing once the SDK is gone.
int DriveWithFrames(const std::shared_ptr<DesktopMediationSdk>& sdk);

// The process's SDK; none until one is set.
void SetActive(std::shared_ptr<IMediationSdk> sdk);
IMediationSdk* Active();

class ScopedSdk {
public:
    explicit ScopedSdk(std::shared_ptr<IMediationSdk> sdk);
    ~ScopedSdk();
    ScopedSdk(const ScopedSdk&) = delete;
    ScopedSdk& operator=(const ScopedSdk&) = delete;

private:
    std::shared_ptr<IMediationSdk> previous_;
};

}  // namespace sdk::ads
