#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/core/Delegates.h"

// What the framework, the backend clients and the clans know of the game.

// A shareable game resource.
struct GameResource {
    int resourceType = 0;
    int64_t resourceId = 0;
    std::string icon;  // sprite name
    std::string nameKey;
};

// What the game reports about one shareable resource for a clans request message.
struct ResourceDependInfo {
    std::optional<std::string> text;
    std::optional<std::vector<std::string>> sprites;  // sprite names
    bool HasText() const { return text.has_value() && !text->empty(); }
    bool HasSprites() const { return sprites.has_value() && !sprites->empty(); }
};

enum class PlaceOfSpendResources { Default = 0, UpdatePlayer = 1, CreateClan = 2, UpdateClan = 3 };

using GameSuccess = Block<>;
using GameFail = FailBlock;

// The game's adapter, handed over once from InitGame.
class IGameAdapter {
public:
    virtual ~IGameAdapter() = default;
    virtual nlohmann::ordered_json GenerateAdditionalScoreData() = 0;
    virtual nlohmann::ordered_json GenerateAdditionalDataForCreateClan() = 0;
    virtual std::vector<GameResource> CreateResourceList() = 0;
    virtual void GetInGameResourceDependInfo(int resType, int64_t resId, int maxRequired,
                                             std::function<void(const ResourceDependInfo&)> onSuccess) = 0;
    virtual bool IsAvailableResource(const GameResource& resource) = 0;
    virtual bool IsAvailableResource(int resourceType, int64_t resourceId) = 0;
    virtual double GetRequestingAmountOfResources(const GameResource& resource) = 0;
    virtual bool CanSpendResource(int resourceType, int64_t resourceId, double amount) = 0;
    virtual bool AddResource(int resourceType, int64_t resourceId, double value) = 0;
    virtual bool SpendResource(int resourceType, int64_t resourceId, double amount) = 0;
    // Absent before the player is known.
    virtual std::optional<std::string> PlayerId() const = 0;
    virtual std::string Icon() const = 0;
    virtual std::string Nickname() const = 0;
    virtual std::string Country() const = 0;
    virtual std::string ConfigVersion() const = 0;
    virtual std::string PlayerKey() const = 0;
    virtual std::string CurrencyAmount() const = 0;
    virtual int64_t StartGameDate() const = 0;
    virtual double Score() const = 0;
    virtual double WeeklyScore() const = 0;
    virtual std::string SubscriptionId() const = 0;
    virtual double CoinsPerSecond() const = 0;
    virtual void RegisterPlayer(const std::string& nickname, const std::string& icon, const std::string& country,
                                GameSuccess onSuccess, GameFail onFail) = 0;
    virtual void UpdatePlayer(const std::string& nickname, const std::string& icon, const std::string& country,
                              GameSuccess onSuccess, GameFail onFail) = 0;
    virtual void PrepareForSpendHardCurrency(double currency, GameSuccess onSuccess, GameFail onFail) = 0;
    virtual void AddHardCurrency(double currency) = 0;
    virtual void SpendHardCurrency(double currency, PlaceOfSpendResources place) = 0;
    virtual bool AddSoftCurrency(double soft) = 0;
    virtual std::string AmountToPrettyString(double amount) = 0;
};

namespace Features::Save {
// One entry of the game-level part of the save document: {"key": key, "data": data}.
struct SaveData {
    std::string key;
    nlohmann::ordered_json data;

    SaveData() = default;
    SaveData(std::string k, nlohmann::ordered_json d) : key(std::move(k)), data(std::move(d)) {}
    // From {"key", "data"}: the key is the text of "key" (empty when not a text), the data the value of "data".
    static SaveData FromJson(const nlohmann::ordered_json& json) {
        SaveData result;
        if (json.is_object()) {
            auto key = json.find("key");
            if (key != json.end() && key->is_string()) result.key = key->get<std::string>();
            auto data = json.find("data");
            if (data != json.end()) result.data = *data;
        }
        return result;
    }
    nlohmann::ordered_json ToJson() const { return nlohmann::ordered_json{{"key", key}, {"data", data}}; }
};

// The same entry lent for writing the document: a saveable that keeps its data shares it.
struct SharedSaveData {
    std::string key;
    std::shared_ptr<const nlohmann::ordered_json> data;
};
}  // namespace Features::Save

// A service with an entry in the game-level part of the save document.
class ISaveable {
public:
    virtual ~ISaveable() = default;
    virtual Features::Save::SaveData ToSaveData() = 0;
    // What ToSaveData returns, for the document's text only; the default moves it into a share.
    virtual Features::Save::SharedSaveData ToSharedSaveData() {
        Features::Save::SaveData entry = ToSaveData();
        return {std::move(entry.key), std::make_shared<const nlohmann::ordered_json>(std::move(entry.data))};
    }
};

// The game-level save service of the save feature.
class ISaveProvider {
public:
    virtual ~ISaveProvider() = default;
    virtual bool IsFirstLaunch() const = 0;
    virtual void SetSaveable(ISaveable* saveable) = 0;
    // Null for an absent key or when no loaded entry has it.
    virtual const Features::Save::SaveData* GetSaveDataByKey(const std::optional<std::string>& key) const = 0;
    virtual void Save(const std::optional<std::string>& externalState, bool enableSaveToExternal) = 0;
};

// Events of the analytics fan-out posted by the clans, the rate prompt and the referrals.
struct AdditionalProps {
    bool day = false;
    bool currentSession = false;
};

class IAnalyticsAdapter {
public:
    virtual ~IAnalyticsAdapter() = default;
    // Parameter values are texts, 64-bit integers, doubles and nested objects.
    virtual void PostEvent(const std::string& eventName, const nlohmann::ordered_json& data,
                           AdditionalProps additionalProps) = 0;
    virtual void AddUserProfileCounter(const std::string& attributeKey, double delta) = 0;
};
