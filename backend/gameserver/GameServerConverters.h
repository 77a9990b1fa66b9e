/*
 * Declares one converter per kind of game server answer. Each hands its callback and, where it has
 * one, a starting target to the DataConverter base, and overrides Convert to fill that target from
 * the JSON node. The two that build lists of players also carry the manager that creates them.
 */
#pragma once

#include <memory>

#include "backend/gameserver/GameServerModels.h"
#include "foundation/net/DataConverter.h"
#include "framework/core/BackendModels.h"

// Converters of the game server's answers; none of them refuses an answer: missing members give
// their defaults.
namespace GameServer {

class LocalPlayerDataConverter : public DataConverter<std::shared_ptr<LocalPlayer>> {
public:
    // The caller's own player is the target: Convert writes into that object and does not make a
    // new one.
    LocalPlayerDataConverter(Block<std::shared_ptr<LocalPlayer>> onConvert, std::shared_ptr<LocalPlayer> player)
        : DataConverter(std::move(onConvert), nullptr, std::move(player)) {}

protected:
    bool Convert(std::shared_ptr<LocalPlayer>& target, const nlohmann::ordered_json& dataNode) override;
};

class UpdatePlayerDataConverter : public DataConverter<UpdatePlayerData> {
public:
    UpdatePlayerDataConverter(Block<UpdatePlayerData> onConvert, UpdatePlayerData preset)
        : DataConverter(std::move(onConvert), nullptr, std::move(preset)) {}

protected:
    bool Convert(UpdatePlayerData& target, const nlohmann::ordered_json& dataNode) override;
};

class GamePlayerDataListConverter : public DataConverter<PlayerList> {
public:
    GamePlayerDataListConverter(Block<PlayerList> onConvert, PlayersManager* manager)
        : DataConverter(std::move(onConvert), nullptr), manager_(manager) {}

protected:
    bool Convert(PlayerList& target, const nlohmann::ordered_json& dataNode) override;

private:
    // Not owned, so the manager has to outlive the converter. Null is allowed and gives an empty
    // list.
    PlayersManager* manager_;
};

class LeagueDataConverter : public DataConverter<std::shared_ptr<LeagueResponse>> {
public:
    // The empty response is only a starting value; Convert replaces it with a new object.
    LeagueDataConverter(Block<std::shared_ptr<LeagueResponse>> onConvert, PlayersManager* manager)
        : DataConverter(std::move(onConvert), nullptr, std::make_shared<LeagueResponse>()), manager_(manager) {}

protected:
    bool Convert(std::shared_ptr<LeagueResponse>& target, const nlohmann::ordered_json& dataNode) override;

private:
    // Not owned. With null only the list of players stays empty; the league's other members are
    // still read.
    PlayersManager* manager_;
};

}  // namespace GameServer
