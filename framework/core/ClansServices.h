#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/core/Delegates.h"
#include "framework/core/AlertsRoot.h"
#include "framework/core/GameInterfaces.h"

// What the framework calls in the clans module. The real module implements these.

// The kind of a clans page.
enum class FragmentKind {
    ClanEdit = 0,
    Player = 1,
    PlayerEdit = 2,
    ClanInfo = 3,
    ClanTop = 4,
    ClanJoinRequests = 5,
    Invites = 6,
    Support = 7,
    ResourceRequest = 8,
    ResourceTake = 9,
    League = 10,
    BattleEvent = 11,
    InGameFragment = 12,
};

// What the clans feature hands to the clans: the settings, the parameters and the framework
// defaults' sprite packs, as JSON. The clans build their typed settings from it.
struct ClanSettingsSource {
    nlohmann::ordered_json configuration;
    nlohmann::ordered_json parameters;  // the clans parameters file, read whole by the clans
    nlohmann::ordered_json softCurPack;
    nlohmann::ordered_json hadrCurPack;
    nlohmann::ordered_json scoreIconPack;
    nlohmann::ordered_json subsSprites;
};

class IClanCore {
public:
    virtual ~IClanCore() = default;
    virtual void InitState(const nlohmann::ordered_json& state) = 0;
    virtual nlohmann::ordered_json ToJson() = 0;
    virtual void ConnectWithGame(IGameAdapter* gameAdapter, IAnalyticsAdapter* analyticsAdapter) = 0;
    virtual void Show(const ScreenRoot& root) = 0;
    virtual void ShowFragment(const ScreenRoot& root, FragmentKind kind) = 0;
    virtual void ShowFragment(const ScreenRoot& root, const std::string& fragmentKey,
                              const nlohmann::ordered_json& data, bool checkShowed) = 0;
    // Listeners are called with true when the clans screen opens and false when it closes;
    // Add returns a token for Remove.
    virtual uint64_t AddOnClansShowStateChanged(Block<bool> listener) = 0;
    virtual void RemoveOnClansShowStateChanged(uint64_t token) = 0;
};

class IClansService {
public:
    virtual ~IClansService() = default;
    // Creates the single facade; a second call warns and returns the existing one.
    virtual IClanCore* Init(const ClanSettingsSource& settings) = 0;
};
