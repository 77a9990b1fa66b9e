/*
 * Declares the views of the chat feed, from a common base down to one class per kind of item, and
 * the builder that copies their templates. The base holds the item, the injected services and the
 * generation counter; subclasses add references to their controls and extend UpdateViews and the
 * creation and destruction hooks. A view is built, injected, given data with SetData and later
 * given other data when reused, so what it draws must not rely on a fresh template. Control
 * references may be unset, and the drawing code tests them before use.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clans/core/config/ClansConfiguration.h"
#include "clans/core/model/FeedItem.h"
#include "clans/core/model/Icon.h"
#include "clans/widgets/CommonViews.h"
#include "foundation/core/ColorUtils.h"
#include "foundation/core/Delegates.h"
#include "foundation/ui/ButtonLoaderAnimator.h"
#include "framework/core/GameInterfaces.h"
#include "framework/dropitems/DropItemSystem.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/engine/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Layout.h"

namespace Clans {
class IPlayerProfile;
class PlayerProfileCache;
}  // namespace Clans

namespace Clans::UI {

class ChatCommandHandler;

using FeedItemPtr = std::shared_ptr<FeedItem>;

// The view of one feed item: a copy of the item's template, pooled by type by the feed.
class Message : public engine::Component {
public:
    static constexpr int defaultWithoutHeadPadding = 4;

    engine::Ref<engine::GameObject> playerMessageMark;  // may be absent
    // Top padding of a message that continues a group. A group head uses the template's own
    // padding, remembered at creation.
    int withoutHeadPadding = defaultWithoutHeadPadding;

    virtual FeedItemType MessageType() const = 0;
    // The three pointers are kept, not owned, and must outlive the view's use of them. Null is
    // accepted: the features that need the missing object then do nothing or show a fallback.
    virtual void Inject(ChatCommandHandler* commandHandler, PlayerProfileCache* profileCache, const ClanFullSettings* settings);
    // Draws the current item again from the start and may be called repeatedly. Overrides have to
    // reach EnsureCreated, directly or through the base, before they touch the controls.
    virtual void UpdateViews();
    // Empty for views without controls to lock. BaseUpdate calls it too, so an override must work
    // before an item is set.
    virtual void UpdateInteractableViews() {}

    void SetData(FeedItemPtr item, bool isGroupHead, bool isPlayerMessage);
    void OpenProfile(const std::string& playerId);
    // The callback may receive null, and without a profile cache it is not called.
    void GetProfile(const std::string& playerId, Block<IPlayerProfile*> callback);
    void SetIcon(PredefinedIconView* iconView, const std::shared_ptr<Icon>& icon);
    void SetSubscription(engine::GameObject* subsContainer, ui::Image* subsImage, const std::string& subscriptionId);

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);
    ui::RectTransform* RectTransform();
    const FeedItemPtr& Item() const { return feedItem; }
    // Setting the same item again raises the counter too, so answers still on their way are
    // dropped and an UpdateViews has to ask anew. Nothing is redrawn here; SetData does both.
    void SetItem(FeedItemPtr item) {
        feedItem = std::move(item);
        ++generation;  // late profile answers of the former item are dropped
    }
    bool IsGroupHead() const { return isGroupHead; }
    // Stores the flag only; the padding changes with the next update.
    void SetIsGroupHead(bool value) { isGroupHead = value; }
    bool IsPlayerMessage() const { return isPlayerMessage; }
    void SetIsPlayerMessage(bool value) { isPlayerMessage = value; }
    ChatCommandHandler* CommandHandler() const { return commandHandler; }
    const ClanFullSettings* Settings() const { return settings; }
    PlayerProfileCache* ProfileCache() const { return profileCache; }
    bool Disposed() const { return disposed; }

    // Both engine callbacks are final so that subclasses extend the hooks instead. That keeps
    // creation to a single run and lets destruction go through the disposed mark.
    void Awake() final { EnsureCreated(); }
    void OnDestroy() final { DestructionHook(); }

protected:
    // Once per view, when it is first active or first updated, whichever comes first.
    virtual void CreationHook();
    // Overrides must call this, because late callbacks test the mark before they touch the view.
    virtual void DestructionHook() { disposed = true; }
    void EnsureCreated();
    void BaseUpdate();
    // The player's temporary name and a clear icon now; his nickname, icon and badge when his
    // profile comes (an answer for an item the view no longer shows is dropped).
    void FillProfile(const std::string& playerId, ui::Text* nameText, PredefinedIconView* iconView,
                     engine::GameObject* subsContainer, ui::Image* subsImage, bool withBadge = true);
    // For subclasses with callbacks of their own: copy it when asking and compare it when the
    // answer comes.
    uint64_t Generation() const { return generation; }

private:
    bool interactable = true;
    bool created = false;
    bool disposed = false;
    bool isGroupHead = false;
    bool isPlayerMessage = false;
    // Read from the layout group in CreationHook. Without a group it stays 0 and is not used.
    int withHeadPadding = 0;
    // Counts the items set on this view, and so tells one use of a pooled view from the next.
    uint64_t generation = 0;
    // Looked up on the first call of RectTransform and looked up again if the reference no longer
    // holds.
    engine::Ref<ui::RectTransform> rectTransform;
    engine::Ref<ui::LayoutGroup> layoutGroup;
    FeedItemPtr feedItem;
    ChatCommandHandler* commandHandler = nullptr;
    PlayerProfileCache* profileCache = nullptr;
    const ClanFullSettings* settings = nullptr;
};

// Layout settings some templates carry for a landscape layout; nothing reads them here.
class LandscapeLayoutChanger : public engine::Component {
public:
    engine::Ref<ui::LayoutGroup> layoutGroup;
    int leftOffset = 0;
    int rightOffset = 0;
};

// A view whose player (and acting moderator) open their profiles.
class AdminPlayerMessage : public Message {
public:
    // Opens the profile of the item's player, while the button below opens that of the moderator
    // named in the item's info. Either may be missing from a template.
    engine::Ref<ui::Button> playerProfileButton;
    engine::Ref<ui::Button> adminProfileButton;

protected:
    void CreationHook() override;
};

// The header is shown only on the first message of a group, but the date is written for the others
// as well.
class MessageWithHeader : public AdminPlayerMessage {
public:
    engine::Ref<engine::GameObject> header;
    engine::Ref<ui::Text> dateText;

    void UpdateViews() override;
};

class TextMessage : public MessageWithHeader {
public:
    engine::Ref<ui::Text> nicknameText;
    engine::Ref<PredefinedIconView> iconView;
    engine::Ref<engine::GameObject> subsContainer;
    engine::Ref<ui::Image> subsImage;
    engine::Ref<ui::Text> messageText;

    FeedItemType MessageType() const override { return FeedItemType::Message; }
    void UpdateViews() override;
};

// Shows the text of the item's info without asking for a profile, as it has no name or icon to
// fill.
class AdministrationMessage : public MessageWithHeader {
public:
    engine::Ref<ui::Text> message;

    FeedItemType MessageType() const override { return FeedItemType::AdministrationMessage; }
    void UpdateViews() override;
};

// A notice about one player.
class PlayerNoticeMessage : public AdminPlayerMessage {
public:
    engine::Ref<ui::Text> playerName;
    engine::Ref<PredefinedIconView> playerIconView;
    engine::Ref<engine::GameObject> subsContainer;
    engine::Ref<ui::Image> subsImage;

    void UpdateViews() override;
};

// Differs from its sibling notices only in the type it reports; the look and the wording come from
// the template.
class JoinConfirmedMessage : public PlayerNoticeMessage {
public:
    FeedItemType MessageType() const override { return FeedItemType::JoinConfirmed; }
};

class UserLeftMessage : public PlayerNoticeMessage {
public:
    FeedItemType MessageType() const override { return FeedItemType::UserLeft; }
};

// A notice with two answers, which are passed to the command handler together with this view.
// Locking it disables both buttons at once.
class JoinRequestMessage : public PlayerNoticeMessage {
public:
    engine::Ref<ui::Button> acceptButton;
    engine::Ref<ui::Button> denyButton;

    FeedItemType MessageType() const override { return FeedItemType::JoinRequest; }
    void UpdateInteractableViews() override;
    void Start() override;
};

// A notice about a player and the moderator who acted.
class ModeratedMessage : public AdminPlayerMessage {
public:
    // The moderator's four controls are filled from the moderator id in the item's info, the four
    // user controls below from the item's player id.
    engine::Ref<ui::Text> moderatorName;
    engine::Ref<PredefinedIconView> moderatorIcon;
    engine::Ref<engine::GameObject> moderatorSubsContainer;
    engine::Ref<ui::Image> moderatorSubsImage;
    engine::Ref<ui::Text> userName;
    engine::Ref<PredefinedIconView> userIcon;
    engine::Ref<engine::GameObject> userSubsContainer;
    engine::Ref<ui::Image> userSubsImage;

    void UpdateViews() override;
};

// This class and the three after it add nothing but their type: the base fills the same eight
// controls, and the templates set them apart.
class UserAcceptedMessage : public ModeratedMessage {
public:
    FeedItemType MessageType() const override { return FeedItemType::UserAccepted; }
};
class UserDemotedMessage : public ModeratedMessage {
public:
    FeedItemType MessageType() const override { return FeedItemType::UserDemoted; }
};
class UserKickedMessage : public ModeratedMessage {
public:
    FeedItemType MessageType() const override { return FeedItemType::UserKicked; }
};
class UserPromotedMessage : public ModeratedMessage {
public:
    FeedItemType MessageType() const override { return FeedItemType::UserPromoted; }
};

// A ranking with one row per player score. Rows are filled in the order of the item's scores;
// nothing is sorted here.
class NewLeaderMessage : public Message {
public:
    // The lists from here to the score texts are parallel: index 1 in each belongs to the second
    // row. They may differ in length, and a missing entry leaves out only that part of the row.
    std::vector<engine::Ref<ui::Button>> userButtons;
    std::vector<engine::Ref<engine::GameObject>> userItems;
    std::vector<engine::Ref<PredefinedIconView>> icons;
    std::vector<engine::Ref<ui::Text>> nicknames;
    std::vector<engine::Ref<ui::Text>> scoreTexts;
    // Not tied to a score: all of them get the same pack from the settings.
    std::vector<engine::Ref<SpritePackView>> scoreImages;

    FeedItemType MessageType() const override { return FeedItemType::NewLeader; }
    void Inject(ChatCommandHandler* commandHandler, PlayerProfileCache* profileCache, const ClanFullSettings* settings) override;
    void UpdateViews() override;

protected:
    void CreationHook() override;
};

// The button asks the handler to show the photo and passes nothing about the item.
class PhotoMessage : public Message {
public:
    engine::Ref<ui::Button> photoButton;

    FeedItemType MessageType() const override { return FeedItemType::PhotoMessage; }

protected:
    void CreationHook() override;
};

// Adds no controls, so an update changes only what the base draws: the padding and the player's
// mark.
class RatingRiseMessage : public Message {
public:
    FeedItemType MessageType() const override { return FeedItemType::RatingRise; }
};

// One craft ingredient's icon.
class DetailIconController : public engine::Component {
public:
    engine::Ref<ui::Image> icon;

    // Null both when the image is unset and when it has no sprite.
    ui::SpritePtr IconSprite() const { return icon ? icon->GetSprite() : nullptr; }
    void SetIconSprite(ui::SpritePtr sprite) {
        if (icon) icon->SetSprite(std::move(sprite));
    }
};

// A member's resource request: progress, give button and what the resource is crafted from.
class ResourceRequestMessage : public Message {
public:
    // Seconds for each half of the button change, so going from active to inactive takes 0.4 in
    // all.
    static constexpr float fadeTime = 0.2f;
    // Seconds between a reply, good or bad, and the moment the spinner is told to stop.
    static constexpr float finishDelay = 0.2f;

    engine::Ref<ui::Text> userName;
    engine::Ref<PredefinedIconView> userIconView;
    engine::Ref<ui::Image> resourceImage;
    engine::Ref<ui::Text> resourceNameText;
    engine::Ref<ui::Text> resourceCountText;
    engine::Ref<ui::Slider> slider;
    std::vector<engine::Ref<ui::Text>> giveTexts;
    engine::Ref<ui::Button> activeButton;
    // A plain object and not a button, since it is only shown, hidden and faded.
    engine::Ref<engine::GameObject> inactiveButton;
    engine::Ref<ui::LayoutElement> dataContainerLayout;
    // Height for the player's own request, which has no buttons; the larger value below is for
    // everybody else's.
    float minDataContainerHeight = 0;
    float maxDataContainerHeight = 0;
    engine::Ref<ui::Image> giveButtonBg;
    engine::Ref<ui::Text> giveButtonText;
    Color regularTextGiveButtonColor = ColorUtils::FromHex(0x1C1C3BFFu);
    Color warningTextGiveButtonColor = ColorUtils::FromHex(0xFFFFFFFFu);
    // Names under which the two button backgrounds are looked up when the look is first set.
    std::string regularBgName;
    std::string warningBgName;
    engine::Ref<Korvel::UI::StateButtonLoaderAnimator> buttonLoader;
    engine::Ref<engine::GameObject> craftContainer;
    engine::Ref<ui::VerticalLayoutGroup> craftContent;
    // Right padding of the craft block when it shows text; with icons the padding is 0.
    int craftContentRightOffset = 0;
    engine::Ref<ui::Text> craftTitleText;
    engine::Ref<engine::GameObject> craftIconsContainer;
    // Their number also limits how many ingredients the game is asked for.
    std::vector<engine::Ref<DetailIconController>> detailImages;
    // Where the reward flies; the drop-item feature's system when unset.
    engine::Ref<DropItemSystem> dropSystem;

    FeedItemType MessageType() const override { return FeedItemType::ResourceRequest; }
    void UpdateViews() override;
    void Start() override;
    // Can be called alone after the amounts change. It cancels a running fade first, so repeated
    // calls do not stack up.
    void UpdateButtons();
    void UpdateSlider();
    void OnGiveClick();
    // The look last asked for, recorded even when the sprites for it could not be found.
    bool WarningLook() const { return warningLook; }

protected:
    void DestructionHook() override;

private:
    void OnDependInfo(const ResourceDependInfo& info);
    void SetGiveButtonLook(bool warning);
    void FinishGiving(bool success);
    void FlyReward();

    // Kept after the first lookup, because the names belong to the template and not to the item.
    ui::SpritePtr regularBgGiveButtonSprite;
    ui::SpritePtr warningBgGiveButtonSprite;
    bool warningLook = false;
};

// Picks and copies the template of a feed item's view.
class MessageBuilder {
public:
    // The container is not owned and must outlive the builder. With null, both methods return null
    // for any item or type.
    explicit MessageBuilder(const MessagePrefabsContainer* prefabs) : prefabs(prefabs) {}
    // None for a missing item, a type without a view or a missing template. Not parented.
    Message* Build(const FeedItem* item) const;
    // The template slot of a type the builder makes views of, or null.
    engine::GameObject* TemplateFor(FeedItemType type) const;

private:
    const MessagePrefabsContainer* prefabs;
};

}  // namespace Clans::UI
