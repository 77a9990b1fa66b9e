/*
 * Loads a list of banners from an address or a built-in text, fetches their icons and opens their
 * links. The first listener starts the load, a coroutine on a persistent object does the waiting,
 * and the result returns through callbacks tied to the feature's lifetime. A loaded list has its
 * seen flags restored before the listeners are told. Icons take a separate path through
 * GameIconsLoader, which keeps one entry per address and shares a running download. The flags
 * dataOnLoad_ and dataLoaded_ keep two list loads from running at once.
 */
#include "framework/crosspromo/DUZivarOzazeve.h"

#include <utility>

#include "foundation/assets/ResourceUnloadManager.h"
#include "foundation/core/JSONNodeExtension.h"
#include "foundation/core/Logger.h"
#include "foundation/intents/NativeUtils.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/OVRAFilesFeature.h"
#include "platform/android/AndroidBridge.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefs.h"
#include "platform/net/HttpClient.h"
#include "platform/net/RoutineAwait.h"

using nlohmann::ordered_json;

// ---- banner

BannerData BannerData::FromJson(const ordered_json& json) {
    BannerData banner;
    banner.bannerId = JSONNodeExtension::GetIntOrDefault(json, "banner_id", 0);
    banner.imagePath = JSONNodeExtension::GetStringOrDefault(json, "img", "");
    banner.link = JSONNodeExtension::GetStringOrDefault(json, "link", "");
    banner.name = JSONNodeExtension::GetStringOrDefault(json, "name", "");
    banner.urlScheme = JSONNodeExtension::GetStringOrDefault(json, "url_shema", "");
    return banner;
}

void BannerData::SetIsOld(bool value) {
    // Compares with the value in memory, so Validate should have read the stored flag first;
    // otherwise a banner already stored as seen could not be reset to unseen.
    if (value == isOld_) return;
    isOld_ = value;
    // The key is built from urlScheme alone, so banners with the same scheme share one stored
    // flag.
    engine::PlayerPrefs::SetInt(SeenKey(), value ? 1 : 0);
    engine::PlayerPrefs::Save();
}

void BannerData::Validate() { isOld_ = engine::PlayerPrefs::GetInt(SeenKey(), 0) == 1; }

bool BannerData::IsWebAddress(const std::string& link) {
    auto startsWith = [&](std::string_view prefix) {
        if (link.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            char c = link[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, do not turn negative and fall
    // under the blank check.
    for (unsigned char c : link) {
        if (c <= ' ' || c == 0x7f) return false;  // no blanks or control characters
    }
    return true;
}

bool BannerData::IsOpenableLink(const std::string& link) {
    if (IsWebAddress(link)) return true;
    if (link.empty()) return false;
    for (char c : link) {
        // Having no ":" or "/" in this set keeps out addresses of other schemes: "abc.d_1" passes,
        // while "file:x" fails at the colon.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool ServerResponseData::FromText(const std::string& text, ServerResponseData& out) {
    auto json = JSONNodeExtension::Parse(text);
    // On failure out is left untouched; it is cleared only once the text has proved to be an
    // object.
    if (!json.is_object()) return false;
    out.BannersData.clear();
    const auto* response = JSONNodeExtension::Member(json, "response");
    const auto* banners = response != nullptr ? JSONNodeExtension::Member(*response, "banners") : nullptr;
    if (banners == nullptr || !banners->is_array()) return true;
    for (const auto& element : *banners) out.BannersData.push_back(BannerData::FromJson(element));
    return true;
}

// ---- behaviour

void KorvelGamesBehaviour::LoadData(std::string dataUrl, int timeoutSeconds, Block<ServerResponseData> onSuccess,
                                    FailBlock onFail) {
    StartRoutine(RunData(std::move(dataUrl), timeoutSeconds, std::move(onSuccess), std::move(onFail)));
}

void KorvelGamesBehaviour::LoadBuiltIn(std::string text, Block<ServerResponseData> onSuccess, FailBlock onFail) {
    StartRoutine(RunBuiltIn(std::move(text), std::move(onSuccess), std::move(onFail)));
}

void KorvelGamesBehaviour::LoadTexture(std::string url, Block<BannerTexturePtr> onSuccess, FailBlock onFail) {
    StartRoutine(RunTexture(std::move(url), std::move(onSuccess), std::move(onFail)));
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle after the first wait.
engine::Routine KorvelGamesBehaviour::RunData(std::string url, int timeoutSeconds, Block<ServerResponseData> onSuccess,
                                              FailBlock onFail) {
    auto request = net::HttpRequest::Get(url);
    request->SetTimeout(ListTimeout(timeoutSeconds));
    request->Send();
    co_await *request;
    bool ok = request->Result() == net::HttpResult::Success;
    // The body is copied out before the request handle is dropped, and the handle is dropped
    // before a callback runs, as a failure callback may start the next attempt straight away.
    std::string body = ok ? request->Body() : std::string();
    request.reset();
    ServerResponseData data;
    // An answer of another shape must not leave the feature loading: it counts as a failure.
    if (!ok || !ServerResponseData::FromText(body, data)) {
        DelegateUtils::SafeInvoke(onFail, -1, std::string());
        co_return;
    }
    DelegateUtils::SafeInvoke(onSuccess, std::move(data));
}

engine::Routine KorvelGamesBehaviour::RunBuiltIn(std::string text, Block<ServerResponseData> onSuccess, FailBlock onFail) {
    // Waiting a frame lets AddOnBannersLoaded return its token before the listeners can be called.
    co_await engine::NextFrame();
    ServerResponseData data;
    if (!ServerResponseData::FromText(text, data)) {
        DelegateUtils::SafeInvoke(onFail, -1, std::string());
        co_return;
    }
    DelegateUtils::SafeInvoke(onSuccess, std::move(data));
}

engine::Routine KorvelGamesBehaviour::RunTexture(std::string url, Block<BannerTexturePtr> onSuccess, FailBlock onFail) {
    auto request = net::HttpRequest::Get(url);
    request->SetTimeout(std::chrono::seconds(kIconTimeoutSeconds));
    request->Send();
    co_await *request;
    if (request->Result() != net::HttpResult::Success) {
        request.reset();
        DelegateUtils::SafeInvoke(onFail, -1, std::string());
        co_return;
    }
    // The bytes are stored undecoded, so a successful answer that is not a picture still counts as
    // a loaded icon.
    auto texture = std::make_shared<BannerTexture>(BannerTexture{url, request->Body()});
    request.reset();
    DelegateUtils::SafeInvoke(onSuccess, BannerTexturePtr(std::move(texture)));
}

// ---- icons

GameIconsLoader::~GameIconsLoader() {
    for (auto& [url, entry] : iconLoadingByUrl_) {
        // A loading entry still holds an unload block under its own address. The block has to be
        // released before the entry is freed.
        if (entry->isLoading) Korvel::ResourceUnloadManager::UnblockUnload(entry.get());
    }
}

const GameIconsLoader::IconLoader* GameIconsLoader::Entry(const std::string& url) const {
    // Uses find because operator[] would insert an empty slot for an unknown address.
    auto it = iconLoadingByUrl_.find(url);
    return it == iconLoadingByUrl_.end() ? nullptr : it->second.get();
}

// Answers at once from the cache, joins a running download, or starts a new one. A cached icon
// calls onLoad before this method returns, so callers must be ready for that.
void GameIconsLoader::LoadIcon(const std::string& url, Block<BannerTexturePtr> onLoad, FailBlock onFail) {
    auto& slot = iconLoadingByUrl_[url];
    if (!slot) slot = std::make_unique<IconLoader>();
    IconLoader& entry = *slot;
    if (entry.texture) {
        DelegateUtils::SafeInvoke(onLoad, entry.texture);
        return;
    }
    if (onLoad) entry.onTextureLoaded.push_back(std::move(onLoad));
    if (onFail) entry.onTextureLoadFailed.push_back(std::move(onFail));
    if (entry.isLoading) return;
    auto* behaviour = behaviour_.Get();
    // With the loading object gone, Finish fails every waiting request, including the one just
    // queued. No unload block is held at this point, and isLoading is still false, so none is
    // released.
    if (behaviour == nullptr) {
        Finish(url, nullptr);
        return;
    }
    // Set before the download starts, so that later requests join it and Finish knows there is a
    // block to release.
    entry.isLoading = true;
    Korvel::ResourceUnloadManager::BlockUnload(&entry);
    behaviour->LoadTexture(
        url, engine::Guarded(lifetime_, [this, url](BannerTexturePtr texture) { Finish(url, std::move(texture)); }),
        engine::Guarded(lifetime_, [this, url](int64_t, const std::string&) { Finish(url, nullptr); }));
}

void GameIconsLoader::Finish(const std::string& url, BannerTexturePtr texture) {
    IconLoader& entry = *iconLoadingByUrl_[url];
    // The lists are moved out before any callback runs. A callback may ask for the same address
    // again, which would otherwise change the vector being walked.
    auto loaded = std::move(entry.onTextureLoaded);
    auto failed = std::move(entry.onTextureLoadFailed);
    entry.onTextureLoaded.clear();
    entry.onTextureLoadFailed.clear();
    if (entry.isLoading) Korvel::ResourceUnloadManager::UnblockUnload(&entry);
    entry.isLoading = false;
    // State is settled before the callbacks: a new request made from one finds the cached icon or,
    // after a failure, starts another download, since failures are not remembered.
    entry.texture = texture;
    if (texture) {
        for (auto& callback : loaded) DelegateUtils::SafeInvoke(callback, texture);
    } else {
        for (auto& callback : failed) DelegateUtils::SafeInvoke(callback, -1, std::string());
    }
}

// ---- feature

DUZivarOzazeve::DUZivarOzazeve(std::string dataUrl, int timeoutLoadIcon)
    : Feature(kPriority, kName), dataUrl_(std::move(dataUrl)), timeoutLoadIcon_(timeoutLoadIcon) {}

DUZivarOzazeve::~DUZivarOzazeve() = default;

void DUZivarOzazeve::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    auto* object = engine::GameObject::Create(std::string("~~") + Name());
    // Keeps the object across scene changes, so that running downloads are not lost with the
    // scene.
    engine::DontDestroyOnLoad(object);
    auto* behaviour = object->AddComponent<KorvelGamesBehaviour>();
    behaviour_ = behaviour;
    iconsLoader_ = std::make_unique<GameIconsLoader>(behaviour_);
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

Event<>::Token DUZivarOzazeve::AddOnBannersLoaded(Block<> listener) {
    // Added before loading starts, because a failed attempt is repeated only while the event has
    // listeners.
    auto token = onBannersLoaded_.Add(std::move(listener));
    TryToStartLoading();
    return token;
}

void DUZivarOzazeve::RemoveOnBannersLoaded(Event<>::Token token) { onBannersLoaded_.Remove(token); }

BannerData* DUZivarOzazeve::Item(int index) {
    if (!bannersData_ || index < 0 || index >= BannersCount()) return nullptr;
    // Points into the stored list, so the pointer is good only as long as that list is.
    return &(*bannersData_)[static_cast<size_t>(index)];
}

void DUZivarOzazeve::TryToStartLoading() {
    if (dataOnLoad_ || dataLoaded_) return;
    auto* behaviour = behaviour_.Get();
    if (behaviour == nullptr) return;  // before initialisation
    // Raised before the request goes out, so a second listener joins the running load instead of
    // starting another.
    dataOnLoad_ = true;
    Block<ServerResponseData> onSuccess =
        engine::Guarded(lifetime_, [this](ServerResponseData response) { OnGameDataLoaded(std::move(response)); });
    FailBlock onFail = engine::Guarded(lifetime_, [this](int64_t, const std::string&) { OnGameDataLoadFailed(); });
    if (dataUrl_.empty()) {
        auto* files = FeatureStorageUtils::Get<OVRAFilesFeature>();
        // If the files feature is absent, an empty text is passed on and the outcome still arrives
        // through the callbacks.
        behaviour->LoadBuiltIn(files != nullptr ? files->TextByName(kBuiltInListName) : std::string(), std::move(onSuccess),
                               std::move(onFail));
    } else {
        behaviour->LoadData(dataUrl_, timeoutLoadIcon_, std::move(onSuccess), std::move(onFail));
    }
}

void DUZivarOzazeve::OnGameDataLoaded(ServerResponseData response) {
    // Restores the seen flags first, so listeners that read IsOld get the stored state.
    for (auto& banner : response.BannersData) banner.Validate();
    bannersData_ = std::move(response.BannersData);
    // The list is in place and the loading flag is down before SetDataLoaded calls the listeners,
    // which may read the banners at once.
    dataOnLoad_ = false;
    if (!dataLoaded_) SetDataLoaded(true);
}

void DUZivarOzazeve::OnGameDataLoadFailed() {
    // Must be cleared before the retry, or TryToStartLoading would return without doing anything.
    dataOnLoad_ = false;
    ++tryCount_;
    // With maxTryCount at 3, the first and second failures retry while someone is listening; the
    // third makes the count 3 and stops the automatic retries.
    if (tryCount_ < maxTryCount && !onBannersLoaded_.Empty()) TryToStartLoading();
}

void DUZivarOzazeve::SetDataLoaded(bool value) {
    if (dataLoaded_ == value) return;
    dataLoaded_ = value;
    DelegateUtils::SafeInvoke(onBannersLoaded_);
    // Dropping the listeners after the call is what makes the event fire once for each of them.
    onBannersLoaded_.Clear();
}

void DUZivarOzazeve::LoadBanner(const BannerData* bannerData, Block<BannerTexturePtr> onLoad, FailBlock onFail) {
    // The icon loader exists only after InitProcess, so an earlier request fails at once like a
    // null banner.
    if (bannerData == nullptr || !iconsLoader_) {
        DelegateUtils::SafeInvoke(onFail, -1, std::string());
        return;
    }
    iconsLoader_->LoadIcon(bannerData->imagePath, std::move(onLoad), std::move(onFail));
}

bool DUZivarOzazeve::OpenBanner(BannerData& bannerData) {
    if (!BannerData::IsOpenableLink(bannerData.link)) {
        // The link is downloaded text: not echoed into the log.
        GameCore::Logger::Warning(Name(), "Banner link refused: neither a web address nor a package id");
        return false;
    }
    // Marked after the link check but before opening, so a refused banner stays unseen, while one
    // whose link then fails to open remains seen.
    bannerData.SetIsOld(true);
    if (BannerData::IsWebAddress(bannerData.link)) {
        auto* bridge = android::Active();
        // Without an active bridge the result is false, although the banner is already marked.
        return bridge != nullptr && bridge->OpenUrl(bannerData.link).Ok();
    }
    return NativeUtils::OpenApplicationStore(bannerData.link).Ok();
}
