/*
 * Holds references to the template objects for the clans panels, pages and chat messages, grouped
 * into sets that ClansConfiguration carries as members. Outside code assigns the public fields,
 * and the getters resolve a reference to a raw pointer at each call. Only the external fragments
 * do more: they turn a list of keyed entries into a lookup map on first use.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

// The clans screens' templates (inactive scene objects). The screens fill them in code.
namespace Clans {

using TemplateRef = engine::Ref<engine::GameObject>;

// The getters return what the reference resolves to at that moment, so ask again rather than keep
// the raw pointer.
class ClanPanels {
public:
    TemplateRef playerRegister;
    TemplateRef landing;
    TemplateRef fragmentsPanel;

    engine::GameObject* PlayerRegister() const { return playerRegister.Get(); }
    engine::GameObject* Landing() const { return landing.Get(); }
    engine::GameObject* FragmentsPanel() const { return fragmentsPanel.Get(); }
};

// All fields share one type, so a getter paired with the wrong field would still compile; keep
// each name matched when adding a page.
class ClanFragments {
public:
    TemplateRef clanEdit;
    TemplateRef profile;
    TemplateRef profileEdit;
    TemplateRef clanInfo;
    TemplateRef clanTop;
    TemplateRef clanJoinRequests;
    TemplateRef invites;
    TemplateRef support;
    TemplateRef resourceRequest;
    TemplateRef resourceTake;

    engine::GameObject* ClanEdit() const { return clanEdit.Get(); }
    engine::GameObject* Profile() const { return profile.Get(); }
    engine::GameObject* ProfileEdit() const { return profileEdit.Get(); }
    engine::GameObject* ClanInfo() const { return clanInfo.Get(); }
    engine::GameObject* ClanTop() const { return clanTop.Get(); }
    engine::GameObject* ClanJoinRequests() const { return clanJoinRequests.Get(); }
    engine::GameObject* Invites() const { return invites.Get(); }
    engine::GameObject* Support() const { return support.Get(); }
    engine::GameObject* ResourceRequest() const { return resourceRequest.Get(); }
    engine::GameObject* ResourceTake() const { return resourceTake.Get(); }
};

// Pages a host opens by a string key, and the battle page.
class ClanExternalFragments {
public:
    // An entry counts only with both parts set at the first lookup; a template assigned to it
    // later is not picked up.
    struct FragmentWithKey {
        std::optional<std::string> key;  // an empty key is a key
        TemplateRef fragment;
    };

    TemplateRef battleEvent;
    // Order matters for repeated keys: entries {"shop", A} and {"shop", B} give B. An entry
    // without a template is skipped first, so {"shop", A} followed by {"shop", empty} still gives
    // A.
    std::vector<FragmentWithKey> customFragments;

    engine::GameObject* BattleEvent() const { return battleEvent.Get(); }
    // The template of the last entry with that key; null for none. Entries without key or
    // template are logged once, when the lookup is first built, and skipped.
    engine::GameObject* GetFragmentWithKey(const std::optional<std::string>& key);

private:
    // Unset means not built yet, which differs from built but empty, so a list without usable
    // entries is not scanned and logged again. Filling it during the lookup makes
    // GetFragmentWithKey non-const, so it needs a mutable object, as
    // ClansConfiguration::ExternalFragments returns.
    std::optional<std::map<std::string, TemplateRef>> customFragmentsDictionary;
};

// One template per chat message view.
class MessagePrefabsContainer {
public:
    // A new message view needs both a field here and a getter below.
    TemplateRef textMessage;
    TemplateRef joinRequestMessage;
    TemplateRef joinConfirmedMessage;
    TemplateRef userLeftMessage;
    TemplateRef userKickedMessage;
    TemplateRef userAcceptedMessage;
    TemplateRef userPromotedMessage;
    TemplateRef userDemotedMessage;
    TemplateRef administrationMessage;
    TemplateRef newLeaderMessage;
    TemplateRef ratingRiseMessage;
    TemplateRef photoMessage;
    TemplateRef resourceRequestMessage;

    engine::GameObject* TextMessage() const { return textMessage.Get(); }
    engine::GameObject* JoinRequestMessage() const { return joinRequestMessage.Get(); }
    engine::GameObject* JoinConfirmedMessage() const { return joinConfirmedMessage.Get(); }
    engine::GameObject* UserLeftMessage() const { return userLeftMessage.Get(); }
    engine::GameObject* UserKickedMessage() const { return userKickedMessage.Get(); }
    engine::GameObject* UserAcceptedMessage() const { return userAcceptedMessage.Get(); }
    engine::GameObject* UserPromotedMessage() const { return userPromotedMessage.Get(); }
    engine::GameObject* UserDemotedMessage() const { return userDemotedMessage.Get(); }
    engine::GameObject* AdministrationMessage() const { return administrationMessage.Get(); }
    engine::GameObject* NewLeaderMessage() const { return newLeaderMessage.Get(); }
    engine::GameObject* RatingRiseMessage() const { return ratingRiseMessage.Get(); }
    engine::GameObject* PhotoMessage() const { return photoMessage.Get(); }
    engine::GameObject* ResourceRequestMessage() const { return resourceRequestMessage.Get(); }
};

}  // namespace Clans
