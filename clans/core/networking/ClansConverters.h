#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "clans/core/events/Battle.h"
#include "clans/core/model/AnswerRecords.h"
#include "clans/core/model/Clan.h"
#include "clans/core/model/ClanUser.h"
#include "clans/core/model/FeedItem.h"
#include "clans/core/model/PlayersClanDataUnion.h"
#include "clans/core/model/TopResponse.h"
#include "clans/core/resourceshare/ResourceRecords.h"
#include "foundation/net/DataConverter.h"

// The converters of the clans server's answers: each turns the "response" value of a
// successful answer into the model object its command hands to the caller.
namespace Networking {

using ClanPtr = std::shared_ptr<Clans::Clan>;
using ClanList = std::vector<ClanPtr>;
using ClanUsers = std::vector<std::shared_ptr<Clans::ClanUser>>;
using SharedClanUsers = std::shared_ptr<ClanUsers>;
using TopResponsePtr = std::shared_ptr<Clans::TopResponse>;
using ClanDataUnionPtr = std::shared_ptr<Clans::PlayersClanDataUnion>;
using FeedItems = std::vector<Clans::FeedItem>;
using ResourceRequests = std::vector<Clans::ClanResourceRequest>;
using ResourceTransitionPtr = std::shared_ptr<Clans::ResourceTransition>;
using PlayerMainInfoPtr = std::shared_ptr<Clans::PlayerMainInfo>;
using UpdateScoreAnswerPtr = std::shared_ptr<Clans::UpdateScoreAnswer>;
using ClanUserAnswerPtr = std::shared_ptr<Clans::ClanUserAnswer>;
using BattlePtr = std::shared_ptr<Clans::Battle>;

// A new clan from the whole response.
class ClanCreateConverter : public DataConverter<ClanPtr> {
public:
    explicit ClanCreateConverter(Block<ClanPtr> onSuccess) : DataConverter(std::move(onSuccess), nullptr) {}

protected:
    bool Convert(ClanPtr& target, const nlohmann::ordered_json& data) override;
};

// Refuses unless "successful" reads true; then the clan (a new one when none) from "updated_clan".
class ClanUpdateConverter : public DataConverter<ClanPtr> {
public:
    ClanUpdateConverter(Block<ClanPtr> onSuccess, FailBlock onFail, ClanPtr clan)
        : DataConverter(std::move(onSuccess), std::move(onFail), std::move(clan)) {}

protected:
    bool Convert(ClanPtr& target, const nlohmann::ordered_json& data) override;
};

// The clan (a new one when none) refreshed from "clan".
class GetClanRequestConverter : public DataConverter<ClanPtr> {
public:
    GetClanRequestConverter(Block<ClanPtr> onSuccess, ClanPtr clan)
        : DataConverter(std::move(onSuccess), nullptr, std::move(clan)) {}

protected:
    bool Convert(ClanPtr& target, const nlohmann::ordered_json& data) override;
};

// A new clan per entry of "clans", in answer order.
class ClanListConverter : public DataConverter<ClanList> {
public:
    explicit ClanListConverter(Block<ClanList> onSuccess) : DataConverter(std::move(onSuccess), nullptr) {}

protected:
    bool Convert(ClanList& target, const nlohmann::ordered_json& data) override;
};

// A top or the recommendations; "clans" is an object of clans when the flag is set, else an array.
class TopResponseConverter : public DataConverter<TopResponsePtr> {
public:
    TopResponseConverter(Block<TopResponsePtr> onSuccess, bool clansInDictionary)
        : DataConverter(std::move(onSuccess), nullptr), clansInDictionary_(clansInDictionary) {}

protected:
    bool Convert(TopResponsePtr& target, const nlohmann::ordered_json& data) override;

private:
    bool clansInDictionary_;
};

// The join requests of "incoming" (player id -> record). Members the clan already holds are
// updated in place and handed back as the same objects. Refuses when "incoming" is missing.
class GetJoinRequestsConverter : public DataConverter<ClanUsers> {
public:
    GetJoinRequestsConverter(Block<ClanUsers> onSuccess, FailBlock onFail, ClanPtr clan)
        : DataConverter(std::move(onSuccess), std::move(onFail)), clan_(std::move(clan)) {}

protected:
    bool Convert(ClanUsers& target, const nlohmann::ordered_json& data) override;

private:
    ClanPtr clan_;
};

// The union (a new one when none) re-read from the whole response.
class GetClansByPlayersIdsConverter : public DataConverter<ClanDataUnionPtr> {
public:
    GetClansByPlayersIdsConverter(Block<ClanDataUnionPtr> onSuccess, FailBlock onFail, ClanDataUnionPtr dataUnion)
        : DataConverter(std::move(onSuccess), std::move(onFail), std::move(dataUnion)) {}

protected:
    bool Convert(ClanDataUnionPtr& target, const nlohmann::ordered_json& data) override;
};

// A feed entry per element of the "timeline" array; none without it.
class GetTimelineRequestConverter : public DataConverter<FeedItems> {
public:
    explicit GetTimelineRequestConverter(Block<FeedItems> onSuccess) : DataConverter(std::move(onSuccess), nullptr) {}

protected:
    bool Convert(FeedItems& target, const nlohmann::ordered_json& data) override;
};

// A resource request per member of the "requests" object, the member name as its id.
class CheckResourcesRequestConverter : public DataConverter<ResourceRequests> {
public:
    explicit CheckResourcesRequestConverter(Block<ResourceRequests> onSuccess)
        : DataConverter(std::move(onSuccess), nullptr) {}

protected:
    bool Convert(ResourceRequests& target, const nlohmann::ordered_json& data) override;
};

// The donation's answer for the request it went to.
class SendResourceRequestConverter : public DataConverter<ResourceTransitionPtr> {
public:
    SendResourceRequestConverter(Block<ResourceTransitionPtr> onSuccess, std::string requestId)
        : DataConverter(std::move(onSuccess), nullptr), requestId_(std::move(requestId)) {}

protected:
    bool Convert(ResourceTransitionPtr& target, const nlohmann::ordered_json& data) override;

private:
    std::string requestId_;
};

// A record read from the whole response.
template <class Record>
class WholeResponseConverter : public DataConverter<std::shared_ptr<Record>> {
public:
    explicit WholeResponseConverter(Block<std::shared_ptr<Record>> onSuccess)
        : DataConverter<std::shared_ptr<Record>>(std::move(onSuccess), nullptr) {}

protected:
    bool Convert(std::shared_ptr<Record>& target, const nlohmann::ordered_json& data) override {
        target = std::make_shared<Record>(&data);
        return true;
    }
};

class GetUserMainInfoRequestConverter : public WholeResponseConverter<Clans::PlayerMainInfo> {
public:
    using WholeResponseConverter::WholeResponseConverter;
};
class UpdateScoreRequestConverter : public WholeResponseConverter<Clans::UpdateScoreAnswer> {
public:
    using WholeResponseConverter::WholeResponseConverter;
};
class GetClanUserRequestConverter : public WholeResponseConverter<Clans::ClanUserAnswer> {
public:
    using WholeResponseConverter::WholeResponseConverter;
};

// With a battle held: "battle" read into it, refused for another battle or none; without: a new
// battle from "battle".
class GetBattleInfoConverter : public DataConverter<BattlePtr> {
public:
    GetBattleInfoConverter(Block<BattlePtr> onSuccess, FailBlock onFail, BattlePtr battle)
        : DataConverter(std::move(onSuccess), std::move(onFail), std::move(battle)) {}

protected:
    bool Convert(BattlePtr& target, const nlohmann::ordered_json& data) override;
};

// The list (a new one when none) emptied and refilled with a new member per "users" element.
class GetBattleTopUsersConverter : public DataConverter<SharedClanUsers> {
public:
    GetBattleTopUsersConverter(Block<SharedClanUsers> onSuccess, SharedClanUsers users)
        : DataConverter(std::move(onSuccess), nullptr, std::move(users)) {}

protected:
    bool Convert(SharedClanUsers& target, const nlohmann::ordered_json& data) override;
};

}  // namespace Networking
