#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/core/Delegates.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

// A downloaded banner icon: the picture's bytes as the server sent them.
struct BannerTexture {
    std::string url;
    std::string data;
};
using BannerTexturePtr = std::shared_ptr<const BannerTexture>;

// One of the maker's other games.
class BannerData {
public:
    // The seen flags live under this prefix, so a downloaded "url_shema" can never name (and
    // overwrite) another preference.
    static constexpr const char* kSeenKeyPrefix = "DOZA_KORVEL_BANNER_SEEN_";

    int bannerId = 0;
    std::string imagePath;
    std::string link;
    std::string name;
    std::string urlScheme;

    // Missing keys give empty texts and 0.
    static BannerData FromJson(const nlohmann::ordered_json& json);

    bool IsOld() const { return isOld_; }
    // A changed value is stored at once as 1 or 0.
    void SetIsOld(bool value);
    // Reads the stored flag.
    void Validate();
    std::string SeenKey() const { return kSeenKeyPrefix + urlScheme; }

    // An http or https address, or a package id of letters, digits, "." and "_".
    static bool IsOpenableLink(const std::string& link);
    static bool IsWebAddress(const std::string& link);

private:
    bool isOld_ = false;
};

struct ServerResponseData {
    std::vector<BannerData> BannersData;
    // {"response": {"banners": [...]}}; a missing array gives an empty list; false when the text is
    // not a JSON object.
    static bool FromText(const std::string& text, ServerResponseData& out);
};

// Runs the downloads on the feature's hidden object.
class KorvelGamesBehaviour : public engine::Component {
public:
    static constexpr int kIconTimeoutSeconds = 5;
    // The list's time-out: 0 or less would mean none at all, so a hanging server would keep the
    // list loading forever; it means the icons' 5 s instead.
    static std::chrono::seconds ListTimeout(int timeoutSeconds) {
        return std::chrono::seconds(timeoutSeconds > 0 ? timeoutSeconds : kIconTimeoutSeconds);
    }
    // A GET of the list with a time-out of timeoutSeconds; every failure: -1 and no message.
    void LoadData(std::string dataUrl, int timeoutSeconds, Block<ServerResponseData> onSuccess, FailBlock onFail);
    // The built-in list, answered on the next frame like a download.
    void LoadBuiltIn(std::string text, Block<ServerResponseData> onSuccess, FailBlock onFail);
    void LoadTexture(std::string url, Block<BannerTexturePtr> onSuccess, FailBlock onFail);

private:
    engine::Routine RunData(std::string url, int timeoutSeconds, Block<ServerResponseData> onSuccess, FailBlock onFail);
    engine::Routine RunBuiltIn(std::string text, Block<ServerResponseData> onSuccess, FailBlock onFail);
    engine::Routine RunTexture(std::string url, Block<BannerTexturePtr> onSuccess, FailBlock onFail);
};

// Icons cached per address for the life of the process; requests for an address that is loading
// join that download.
class GameIconsLoader {
public:
    explicit GameIconsLoader(engine::Ref<KorvelGamesBehaviour> behaviour) : behaviour_(std::move(behaviour)) {}
    ~GameIconsLoader();

    void LoadIcon(const std::string& url, Block<BannerTexturePtr> onLoad, FailBlock onFail);

    struct IconLoader {
        bool isLoading = false;
        BannerTexturePtr texture;
        std::vector<Block<BannerTexturePtr>> onTextureLoaded;
        std::vector<FailBlock> onTextureLoadFailed;
        bool Loaded() const { return texture != nullptr; }
    };
    const IconLoader* Entry(const std::string& url) const;

private:
    void Finish(const std::string& url, BannerTexturePtr texture);

    engine::Ref<KorvelGamesBehaviour> behaviour_;
    std::map<std::string, std::unique_ptr<IconLoader>> iconLoadingByUrl_;
    engine::Lifetime lifetime_;
};

// The list of the maker's other games for cross-promotion. The download starts when the first
// listener subscribes, is retried while listeners wait (three attempts in all over the process),
// and is announced once. Without an address the built-in list is read by name instead.
class DUZivarOzazeve : public Feature {
public:
    static constexpr int kPriority = 16;
    static constexpr const char* kName = "KorvelGames Feature";
    static constexpr int maxTryCount = 3;
    static constexpr const char* kBuiltInListName = "korvel_banners.json";

    DUZivarOzazeve(std::string dataUrl, int timeoutLoadIcon);
    ~DUZivarOzazeve() override;

    // Creates the hidden object and the icon loader; downloads nothing.
    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;
    const std::string& DataUrl() const { return dataUrl_; }
    int TimeoutLoadIcon() const { return timeoutLoadIcon_; }

    // The one-shot event: a listener added after the list has loaded is never called.
    Event<>::Token AddOnBannersLoaded(Block<> listener);
    void RemoveOnBannersLoaded(Event<>::Token token);

    int BannersCount() const { return bannersData_ ? static_cast<int>(bannersData_->size()) : 0; }
    // Null outside [0, BannersCount).
    BannerData* Item(int index);
    bool DataLoaded() const { return dataLoaded_; }
    bool IsNeedStartLoading() const { return !dataOnLoad_ && !dataLoaded_; }
    int TryCount() const { return tryCount_; }

    // A null banner fails at once with -1.
    void LoadBanner(const BannerData* bannerData, Block<BannerTexturePtr> onLoad, FailBlock onFail);
    // A tap: marks the banner seen and opens its link (a web address in the browser, a package id
    // in the store). A link of any other shape is refused: false, and nothing is opened.
    bool OpenBanner(BannerData& bannerData);

private:
    void TryToStartLoading();
    void OnGameDataLoaded(ServerResponseData response);
    void OnGameDataLoadFailed();
    void SetDataLoaded(bool value);

    std::string dataUrl_;
    int timeoutLoadIcon_;
    engine::Ref<KorvelGamesBehaviour> behaviour_;
    bool dataOnLoad_ = false;
    bool dataLoaded_ = false;
    int tryCount_ = 0;
    std::unique_ptr<GameIconsLoader> iconsLoader_;
    std::optional<std::vector<BannerData>> bannersData_;
    Event<> onBannersLoaded_;
    engine::Lifetime lifetime_;
};
