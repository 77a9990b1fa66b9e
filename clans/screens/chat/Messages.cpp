/*
 * Turns chat feed items into filled views and builds those views from templates. SetData stores
 * the item, which raises a generation counter, and then the concrete class's UpdateViews writes
 * texts, asks for profiles and sets up buttons. Profile answers arrive later and are compared with
 * the generation they were asked under, so a reused view keeps its present player. Inject comes
 * before SetData, because profiles, icons, amounts and clicks go through the pointers it stores. A
 * resource request adds its own path: a give click goes to the command handler and both possible
 * replies end in FinishGiving.
 */
#include "clans/screens/chat/Messages.h"
#include "platform/ui/Graphics.h"

#include <fmt/format.h>

#include <cmath>

#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/AnswerRecords.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/core/resourceshare/Warehouse.h"
#include "clans/screens/chat/ChatCommands.h"
#include "clans/screens/dropitems/ClanDropItems.h"
#include "clans/widgets/ScreenHelpers.h"
#include "foundation/core/DateUtils.h"
#include "foundation/core/InvariantNumber.h"
#include "framework/dropitems/DropItemSystem.h"
#include "framework/dropitems/DropItemSystemFeature.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace Clans::UI {

namespace {

// Without a handler the amount is still shown, in the plain culture-independent number format.
std::string PrettyAmount(const ChatCommandHandler* handler, double amount) {
    return handler != nullptr ? handler->AmountToPrettyString(amount) : InvariantNumber::FormatDouble(amount);
}

// "{0}" of a localised text replaced as written.
std::string ReplaceFirst(std::string text, const std::string& value) {
    // The search runs once and 3 is the length of the placeholder: "Send {0}" with "25" gives
    // "Send 25". A value that itself contains "{0}" is not expanded again, and a text without the
    // placeholder comes back unchanged.
    const size_t at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, value);
    return text;
}

}  // namespace

// ---- Message ----

void Message::Inject(ChatCommandHandler* handler, PlayerProfileCache* cache, const ClanFullSettings* clanSettings) {
    commandHandler = handler;
    profileCache = cache;
    settings = clanSettings;
}

// Reached from Awake and from the first update, in whichever order they come. The flag is set
// before the hook runs, so a hook that leads back here does not run twice and add its button
// listeners twice.
void Message::EnsureCreated() {
    if (created) return;
    created = true;
    CreationHook();
}

// The template's own top padding is the padding of a group head. It has to be read before
// BaseUpdate first writes to the group, or the smaller padding of a follow-up message would be
// remembered as the head's.
void Message::CreationHook() {
    layoutGroup = GetComponent<ui::LayoutGroup>();
    if (auto* group = layoutGroup.Get()) withHeadPadding = group->padding.top;
}

// The item and both flags are stored before UpdateViews because the drawing reads them. SetItem
// also raises the generation, so requests started by this update already belong to the new item.
void Message::SetData(FeedItemPtr item, bool head, bool playerMessage) {
    SetItem(std::move(item));
    isGroupHead = head;
    isPlayerMessage = playerMessage;
    UpdateViews();
}

// Redraws only the controls that depend on the flag. No profile is asked for again and the
// generation stays the same.
void Message::SetInteractable(bool value) {
    interactable = value;
    UpdateInteractableViews();
}

ui::RectTransform* Message::RectTransform() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

// With a template padding of 20 and the default of 4, a group head gets 20 and a message that
// continues the group gets 4. Both cases are written on every call, since a pooled view may have
// been a head before.
void Message::BaseUpdate() {
    EnsureCreated();
    if (auto* group = layoutGroup.Get()) {
        group->padding.top = isGroupHead ? withHeadPadding : withoutHeadPadding;

    }
    if (auto* mark = playerMessageMark.Get()) mark->SetActive(isPlayerMessage);
    UpdateInteractableViews();
}

void Message::UpdateViews() { BaseUpdate(); }

void Message::OpenProfile(const std::string& playerId) {
    if (commandHandler != nullptr) commandHandler->OpenPlayerProfile(playerId);
}

// Without a cache the callback is not called at all, so callers put their placeholder in first.
// When the request fails, the callback gets whatever the cache already holds for the player, which
// is why receivers check for null. The cache is captured as a plain pointer and must outlive the
// request.
void Message::GetProfile(const std::string& playerId, Block<IPlayerProfile*> callback) {
    PlayerProfileCache* cache = profileCache;
    if (cache == nullptr) return;
    cache->GetPlayerAsync(playerId, callback, [cache, playerId, callback](int64_t, const std::string&) {
        DelegateUtils::SafeInvoke(callback, cache->GetCachedPlayer(playerId));
    });
}

// The icon set is passed as a pointer into the settings' configuration, or null when there are no
// settings or no configuration.
void Message::SetIcon(PredefinedIconView* iconView, const std::shared_ptr<Icon>& icon) {
    if (iconView == nullptr) return;
    iconView->SetIcon(icon, settings != nullptr && settings->configuration ? &settings->configuration->profileIcons : nullptr);
}

// The container's visibility follows the sprite: an id without a sprite pack, or missing settings,
// clears the sprite and hides the container. Without an image nothing is touched, the container
// included.
void Message::SetSubscription(engine::GameObject* subsContainer, ui::Image* subsImage, const std::string& subscriptionId) {
    if (subsImage == nullptr) return;
    const SubscriptionSpritePack* pack = settings != nullptr ? settings->subsSprites[subscriptionId] : nullptr;
    subsImage->SetSprite(pack != nullptr ? pack->outlinedSprite : nullptr);
    if (subsContainer != nullptr) subsContainer->SetActive(subsImage->GetSprite() != nullptr);
}

void Message::FillProfile(const std::string& playerId, ui::Text* nameText, PredefinedIconView* iconView,
                          engine::GameObject* subsContainer, ui::Image* subsImage, bool withBadge) {
    // The placeholders go in before the request, so an answer delivered during GetProfile itself
    // is not overwritten by them.
    if (nameText != nullptr) nameText->SetText(ValidateHelper::PlayerIdToTempNick(playerId));
    if (iconView != nullptr) iconView->SetColor(Color::Clear());
    const engine::Ref<Message> self(this);
    const engine::Ref<ui::Text> name(nameText);
    const engine::Ref<PredefinedIconView> icon(iconView);
    const engine::Ref<engine::GameObject> container(subsContainer);
    const engine::Ref<ui::Image> badge(subsImage);
    // The generation is copied by value. If it was 5 at the request and the view has since
    // received another item, it is 6 or more and the answer is dropped.
    const uint64_t shown = generation;
    GetProfile(playerId, [self, name, icon, container, badge, shown, withBadge](IPlayerProfile* profile) {
        // The view is tested before its members are read, as it may be gone when the answer comes.
        if (profile == nullptr || !self || self->Disposed() || self->generation != shown) return;
        const std::string nickname = profile->Nickname();
        // A profile without a nickname counts as no answer: the temporary name and the clear icon
        // stay.
        if (nickname.empty()) return;
        if (name) name->SetText(nickname);
        if (icon) {
            icon->SetColor(Color::White());
            self->SetIcon(icon.Get(), profile->Icon());
        }
        if (withBadge) self->SetSubscription(container.Get(), badge.Get(), profile->SubscriptionId().value_or(std::string()));
    });
}

// ---- AdminPlayerMessage and the notices ----

void AdminPlayerMessage::CreationHook() {
    Message::CreationHook();
    const engine::Ref<AdminPlayerMessage> self(this);
    if (auto* button = playerProfileButton.Get()) {
        button->onClick.AddListener([self] {
            if (self && self->Item()) self->OpenProfile(self->Item()->playerId);
        });
    }
    if (auto* button = adminProfileButton.Get()) {
        button->onClick.AddListener([self] {
            if (self && self->Item()) self->OpenProfile(self->Item()->info.moderatorId);
        });
    }
}

// The base update runs even without an item, so creation and padding are settled; the header and
// date then keep what they had. Subclasses call this first and repeat the item check, since the
// early return here does not stop them.
void MessageWithHeader::UpdateViews() {
    Message::UpdateViews();
    if (!Item()) return;
    if (auto* object = header.Get()) object->SetActive(IsGroupHead());
    if (auto* date = dateText.Get()) date->SetText(ValidateHelper::ToMessageDate(Item()->date));
}

void TextMessage::UpdateViews() {
    MessageWithHeader::UpdateViews();
    if (!Item()) return;
    // The name, icon and badge may be filled in later, while the message text below is there at
    // once.
    FillProfile(Item()->playerId, nicknameText.Get(), iconView.Get(), subsContainer.Get(), subsImage.Get());
    if (auto* text = messageText.Get()) text->SetText(Item()->info.message);
}

void AdministrationMessage::UpdateViews() {
    MessageWithHeader::UpdateViews();
    if (!Item()) return;
    if (auto* text = message.Get()) text->SetText(Item()->info.message);
}

// The kinds of notice built on this share the code; only the player's name, icon and badge are
// filled, and other wording is left as the template has it.
void PlayerNoticeMessage::UpdateViews() {
    Message::UpdateViews();
    if (!Item()) return;
    FillProfile(Item()->playerId, playerName.Get(), playerIconView.Get(), subsContainer.Get(), subsImage.Get());
}

// The handler receives the view itself and can read the request from its item. It is fetched at
// click time, so the buttons use the handler injected last, and a click without one does nothing.
void JoinRequestMessage::Start() {
    const engine::Ref<JoinRequestMessage> self(this);
    if (auto* button = acceptButton.Get()) {
        button->onClick.AddListener([self] {
            if (self && self->CommandHandler() != nullptr) self->CommandHandler()->PlayerAccept(self.Get());
        });
    }
    if (auto* button = denyButton.Get()) {
        button->onClick.AddListener([self] {
            if (self && self->CommandHandler() != nullptr) self->CommandHandler()->PlayerDeny(self.Get());
        });
    }
}

// Runs from BaseUpdate and from SetInteractable. SetData does not reset the flag, so a view that
// was made non-interactable stays so with its next item until SetInteractable is called again.
void JoinRequestMessage::UpdateInteractableViews() {
    if (auto* button = acceptButton.Get()) button->SetInteractable(Interactable());
    if (auto* button = denyButton.Get()) button->SetInteractable(Interactable());
}

// Two independent requests under the same generation: the moderator and the player may be filled
// in either order, and one missing profile does not hold up the other.
void ModeratedMessage::UpdateViews() {
    Message::UpdateViews();
    if (!Item()) return;
    FillProfile(Item()->info.moderatorId, moderatorName.Get(), moderatorIcon.Get(), moderatorSubsContainer.Get(),
                moderatorSubsImage.Get());
    FillProfile(Item()->playerId, userName.Get(), userIcon.Get(), userSubsContainer.Get(), userSubsImage.Get());
}

// ---- NewLeaderMessage ----

void NewLeaderMessage::Inject(ChatCommandHandler* handler, PlayerProfileCache* cache, const ClanFullSettings* clanSettings) {
    Message::Inject(handler, cache, clanSettings);
    const SpritePack* pack = clanSettings != nullptr && clanSettings->scoreIconPack ? &*clanSettings->scoreIconPack : nullptr;
    for (const auto& image : scoreImages)
        if (image) image->SetSpritePack(pack);
}

void NewLeaderMessage::CreationHook() {
    Message::CreationHook();
    const engine::Ref<NewLeaderMessage> self(this);
    // Each listener keeps its row index and looks the player up at click time. With three buttons
    // and two scores, a click on the third finds index 2 out of range and does nothing.
    for (size_t i = 0; i < userButtons.size(); ++i) {
        if (auto* button = userButtons[i].Get()) {
            button->onClick.AddListener([self, i] {
                if (!self || !self->Item() || !self->Item()->info.playerScores) return;
                const auto& scores = *self->Item()->info.playerScores;
                if (i < scores.size()) self->OpenProfile(scores[i].id);
            });
        }
    }
}

void NewLeaderMessage::UpdateViews() {
    // Used in place of the base update, so the head padding and the player's mark are left alone
    // in this view.
    EnsureCreated();
    if (!Item()) return;
    // Gives the reference below something to bind to when the item has no scores; it is static so
    // that it outlives the call.
    static const std::vector<PlayerScore> none;
    const auto& scores = Item()->info.playerScores ? *Item()->info.playerScores : none;
    const engine::Ref<NewLeaderMessage> self(this);
    size_t j = 0;
    // Scores and rows are paired by index up to the shorter list: five scores on three rows show
    // the first three. The other lists may be shorter than the rows, so each is bounds-checked on
    // its own.
    for (; j < scores.size() && j < userItems.size(); ++j) {
        if (auto* row = userItems[j].Get()) row->SetActive(true);
        if (j < scoreTexts.size() && scoreTexts[j]) scoreTexts[j]->SetText(InvariantNumber::FormatDouble(scores[j].score));
        ui::Text* nick = j < nicknames.size() ? nicknames[j].Get() : nullptr;
        PredefinedIconView* icon = j < icons.size() ? icons[j].Get() : nullptr;
        // The icon's whole object stays hidden until the profile comes, so a former player's icon
        // is not seen beside the new temporary name.
        if (icon != nullptr) icon->GetGameObject()->SetActive(false);
        // A row without a nickname text asks for no profile, and its icon therefore stays hidden.
        if (nick == nullptr) continue;
        nick->SetText(ValidateHelper::PlayerIdToTempNick(scores[j].id));
        const engine::Ref<ui::Text> nickRef(nick);
        const engine::Ref<PredefinedIconView> iconRef(icon);
        const uint64_t shown = Generation();
        // A pooled view may show another item by the time the profile arrives.
        GetProfile(scores[j].id, [self, nickRef, iconRef, shown](IPlayerProfile* profile) {
            if (profile == nullptr || !self || self->Disposed() || self->Generation() != shown) return;
            const std::string nickname = profile->Nickname();
            if (nickname.empty()) return;
            if (nickRef) nickRef->SetText(nickname);
            if (iconRef) {
                iconRef->GetGameObject()->SetActive(true);
                self->SetIcon(iconRef.Get(), profile->Icon());
            }
        });
    }
    // Continues from the row where the first loop stopped and hides the rest, which may still be
    // active from an item with more scores.
    for (; j < userItems.size(); ++j)
        if (auto* row = userItems[j].Get()) row->SetActive(false);
}

void PhotoMessage::CreationHook() {
    Message::CreationHook();
    const engine::Ref<PhotoMessage> self(this);
    if (auto* button = photoButton.Get()) {
        button->onClick.AddListener([self] {
            if (self && self->CommandHandler() != nullptr) self->CommandHandler()->ShowPhoto();
        });
    }
}

// ---- ResourceRequestMessage ----

void ResourceRequestMessage::Start() {
    const engine::Ref<ResourceRequestMessage> self(this);
    if (auto* button = activeButton.Get()) {
        button->onClick.AddListener([self] {
            if (self) self->OnGiveClick();
        });
    }
}

// The delayed calls are bound to this object and the two fades to the button objects, so all three
// are cancelled. The base hook then marks the view disposed, which makes late replies return
// early.
void ResourceRequestMessage::DestructionHook() {
    tween::CancelAll(GetGameObject());
    if (auto* button = activeButton.Get()) tween::CancelAll(button->GetGameObject());
    if (auto* button = inactiveButton.Get()) tween::CancelAll(button);
    Message::DestructionHook();
}

// Everything that does not depend on the game's answer is drawn at once; the craft details follow
// in OnDependInfo. The request shows no subscription badge, hence the null container and image.
void ResourceRequestMessage::UpdateViews() {
    EnsureCreated();
    if (!Item()) return;
    const FeedItem& item = *Item();
    FillProfile(item.playerId, userName.Get(), userIconView.Get(), nullptr, nullptr, false);

    Clans::Warehouse* warehouse = CommandHandler() != nullptr ? CommandHandler()->Warehouse() : nullptr;
    const GameResource* resource =
        warehouse != nullptr ? warehouse->GetResourceWithTypeById(item.info.resourceType, item.info.resourceId) : nullptr;
    if (auto* image = resourceImage.Get()) {
        // An unknown resource or a missing warehouse disables the image instead of leaving the
        // former item's sprite in view. The name is emptied for the same reason.
        image->SetEnabled(resource != nullptr);
        image->SetSprite(resource != nullptr ? WidgetTemplates::CoreSprite(resource->icon) : nullptr);
    }
    if (auto* name = resourceNameText.Get()) {
        std::string shown;
        if (resource != nullptr) shown = ClansLocalization::Get(resource->nameKey, Modificator::ToUpper);
        name->SetText(shown);
    }

    UpdateSlider();
    UpdateButtons();

    // The button names the amount one donation would give for this request, which need not be the
    // whole remainder; without a warehouse it is 0.
    const double amount = warehouse != nullptr ? warehouse->CalculateGiveDonationAmount(&item.info) : 0;
    const std::string giveText =
        ReplaceFirst(ClansLocalization::Get("CLANS_RESOURCE_REQUEST_SEND_BUTTON", Modificator::DontModify),
                     PrettyAmount(CommandHandler(), amount));
    for (const auto& text : giveTexts)
        if (text) text->SetText(giveText);

    IGameAdapter* game = CommandHandler() != nullptr ? CommandHandler()->Game() : nullptr;
    if (game != nullptr) {
        const engine::Ref<ResourceRequestMessage> self(this);
        // The number of detail icons in the template is passed along with the request, as there is
        // no room to show more.
        game->GetInGameResourceDependInfo(item.info.resourceType, item.info.resourceId, static_cast<int>(detailImages.size()),
                                          [self](const ResourceDependInfo& info) {
                                              if (self && !self->Disposed()) self->OnDependInfo(info);
                                          });
    }
}

void ResourceRequestMessage::UpdateSlider() {
    if (!Item()) return;
    const FeedInfo& info = Item()->info;
    // A total below 0.001 gives an empty bar instead of a division by zero; otherwise 30 of 120
    // gives 0.25. The value is set without notifying, so drawing the progress does not count as a
    // user's change.
    if (auto* bar = slider.Get())
        bar->SetValueWithoutNotify(std::fabs(info.value) < 0.001 ? 0.0f : static_cast<float>(info.CurrentValue() / info.value));
    if (auto* count = resourceCountText.Get())
        count->SetText(PrettyAmount(CommandHandler(), info.CurrentValue()) + " / " + PrettyAmount(CommandHandler(), info.value));
}

// Three outcomes: the player's own request shows neither button, one that can be given to shows
// the active button, and any other shows the inactive one. Besides UpdateViews, FinishGiving calls
// it after a reply.
void ResourceRequestMessage::UpdateButtons() {
    if (!Item()) return;
    const FeedItem& item = *Item();
    ui::Button* active = activeButton.Get();
    engine::GameObject* inactive = inactiveButton.Get();
    // A pooled view's fade for its former item must not land on this one.
    if (active != nullptr) tween::CancelAll(active->GetGameObject());
    if (inactive != nullptr) tween::CancelAll(inactive);
    const bool own = CommandHandler() != nullptr && item.playerId == CommandHandler()->CurrentPlayerId();
    if (own) {
        if (active != nullptr) active->GetGameObject()->SetActive(false);
        if (inactive != nullptr) inactive->SetActive(false);
        // With both buttons gone the container needs less room. The line at the end of the method
        // restores the larger height when the view is reused for somebody else's request.
        if (auto* layout = dataContainerLayout.Get()) layout->SetMinHeight(minDataContainerHeight);
        return;
    }
    Clans::Warehouse* warehouse = CommandHandler() != nullptr ? CommandHandler()->Warehouse() : nullptr;
    // All three must hold: the warehouse allows a donation to this request, the resource is
    // available, and the request is not yet full. At 50 of 50 the last test fails and the button
    // goes.
    const bool canGive = warehouse != nullptr && warehouse->CanDonate(item.info.requestId) &&
                         warehouse->IsAvailableResource(item.info.resourceType, item.info.resourceId) &&
                         item.info.CurrentValue() < item.info.value;
    auto* activeGroup = active != nullptr ? active->GetComponent<ui::CanvasGroup>() : nullptr;
    auto* inactiveGroup = inactive != nullptr ? inactive->GetComponent<ui::CanvasGroup>() : nullptr;
    // The fade is only for a visible active button that has to go, and it needs a canvas group on
    // both sides. In the other cases the buttons are switched at once.
    if (!canGive && active != nullptr && active->GetGameObject()->ActiveSelf() && activeGroup != nullptr &&
        inactiveGroup != nullptr && !Disposed()) {
        const engine::Ref<ResourceRequestMessage> self(this);
        const engine::Ref<ui::CanvasGroup> from(activeGroup), to(inactiveGroup);
        // The two fades run one after the other, 0.2 seconds each. The objects are swapped between
        // them, and the second starts from alpha 0 so the inactive button does not flash at full
        // strength.
        tween::FadeAlpha(activeGroup, 0, fadeTime)
            .SetEase(tween::Ease::OutQuad)
            .OnComplete([self, from, to] {
                if (!self || !from || !to) return;
                from->GetGameObject()->SetActive(false);
                to->GetGameObject()->SetActive(true);
                to->alpha = 0;
                tween::FadeAlpha(to.Get(), 1, fadeTime).SetEase(tween::Ease::InQuad).BindTo(to->GetGameObject());
            })
            .BindTo(active->GetGameObject());
    } else {
        if (active != nullptr) active->GetGameObject()->SetActive(canGive);
        if (inactive != nullptr) inactive->SetActive(!canGive);
        // A finished fade leaves the active group at alpha 0, and a cancelled one leaves either
        // group somewhere between. Without this reset the button could be active but invisible.
        if (canGive && activeGroup != nullptr) activeGroup->alpha = 1;
        if (!canGive && inactiveGroup != nullptr) inactiveGroup->alpha = 1;
    }
    if (auto* layout = dataContainerLayout.Get()) layout->SetMinHeight(maxDataContainerHeight);
}

// An empty answer means the plain button and no craft block. Otherwise the button takes its
// warning look, and icons are preferred to text when the answer has sprites and the template has
// places for them.
void ResourceRequestMessage::OnDependInfo(const ResourceDependInfo& info) {
    if (!info.HasText() && !info.HasSprites()) {
        SetGiveButtonLook(false);
        if (auto* craft = craftContainer.Get()) craft->SetActive(false);
        return;
    }
    SetGiveButtonLook(true);
    if (auto* craft = craftContainer.Get()) craft->SetActive(true);
    if (info.HasSprites() && !detailImages.empty()) {
        if (auto* title = craftTitleText.Get())
            title->SetText(ClansLocalization::Get("CLANS_RESOURCES_CRAFT_TITLE", Modificator::DontModify));
        if (auto* content = craftContent.Get()) {
            content->padding.right = 0;

        }
        if (auto* icons = craftIconsContainer.Get()) icons->SetActive(true);
        const auto& sprites = *info.sprites;
        // Goes over the places, not the sprites: two sprites in four places fill two and hide two,
        // and sprites beyond the last place are ignored.
        for (size_t k = 0; k < detailImages.size(); ++k) {
            DetailIconController* detail = detailImages[k].Get();
            if (detail == nullptr) continue;
            const bool shown = k < sprites.size();
            if (shown) detail->SetIconSprite(WidgetTemplates::CoreSprite(sprites[k]));
            detail->GetGameObject()->SetActive(shown);
        }
    } else {
        std::string text;
        // The text may be absent here when sprites came but the template has no places for them;
        // the title is then empty.
        if (info.text) text = *info.text;
        if (auto* title = craftTitleText.Get()) title->SetText(text);
        if (auto* content = craftContent.Get()) {
            content->padding.right = craftContentRightOffset;

        }
        if (auto* icons = craftIconsContainer.Get()) icons->SetActive(false);
    }
}

// The sprites are looked up on first use and kept. While one of them is missing, the next call
// looks again; if neither is found, the background and text colour stay as they are, though the
// requested look is already recorded.
void ResourceRequestMessage::SetGiveButtonLook(bool warning) {
    warningLook = warning;
    if (!regularBgGiveButtonSprite || !warningBgGiveButtonSprite) {
        ui::SpritePtr regular = WidgetTemplates::CoreSprite(regularBgName);
        ui::SpritePtr warn = WidgetTemplates::CoreSprite(warningBgName);
        if (!regular && !warn) return;
        regularBgGiveButtonSprite = regular;
        warningBgGiveButtonSprite = warn;
    }
    if (auto* bg = giveButtonBg.Get()) bg->SetSprite(warning ? warningBgGiveButtonSprite : regularBgGiveButtonSprite);
    if (auto* text = giveButtonText.Get()) text->SetColor(warning ? warningTextGiveButtonColor : regularTextGiveButtonColor);
}

void ResourceRequestMessage::OnGiveClick() {
    if (!Item() || CommandHandler() == nullptr) return;
    // The button is locked and the spinner started before sending, so a second click cannot send
    // again while this one is pending. FinishGiving undoes both, whichever reply comes.
    if (auto* button = activeButton.Get()) button->SetInteractable(false);
    if (auto* spinner = buttonLoader.Get()) spinner->StartLoadingAnimation();
    const engine::Ref<ResourceRequestMessage> self(this);
    CommandHandler()->SendResource(
        Item(),
        [self](const std::shared_ptr<ResourceTransition>& transition) {
            if (!self || self->Disposed()) return;
            // The amounts change in the item at once, but the slider and buttons are redrawn only
            // after the delay and the spinner's stop.
            if (self->Item()) self->Item()->info.ApplyTransition(transition.get());
            tween::DelayedCall(self->GetGameObject(), finishDelay, [self] {
                if (self) self->FinishGiving(true);
            });
        },
        [self](int64_t code, const std::string& message) {
            engine::LogInfo(fmt::format("SendResource: {}; {}", code, message));
            if (!self || self->Disposed()) return;
            tween::DelayedCall(self->GetGameObject(), finishDelay, [self] {
                if (self) self->FinishGiving(false);
            });
        });
}

// The closing steps wait for the spinner to stop, or run directly when the template has none. A
// failure skips the reward and the slider, since no amount has changed, but still refreshes the
// buttons.
void ResourceRequestMessage::FinishGiving(bool success) {
    const engine::Ref<ResourceRequestMessage> self(this);
    auto after = [self, success] {
        if (!self || self->Disposed()) return;
        if (success) {
            self->FlyReward();
            self->UpdateSlider();
        }
        self->UpdateButtons();
        // UpdateButtons shows and hides but does not touch interactability, so the lock set by the
        // click is lifted here. It stays on when the request is full or the item is gone.
        if (auto* button = self->activeButton.Get())
            button->SetInteractable(self->Item() && self->Item()->info.CurrentValue() < self->Item()->info.value);
    };
    if (auto* spinner = buttonLoader.Get()) {
        spinner->StopLoadingAnimation(0, success, Korvel::UI::OnStoppedBehaviour::Reset, after);
    } else {
        after();
    }
}

// The reward starts from the give button's position. Without a drop system or a button the
// animation is skipped and the donation itself is unaffected.
void ResourceRequestMessage::FlyReward() {
    DropItemSystem* system = dropSystem ? dropSystem.Get() : DropItemSystemFeature::Current();
    ui::Button* button = activeButton.Get();
    if (system == nullptr || button == nullptr) return;
    const engine::Vector3 from = button->GetGameObject()->Position();
    system->DropItem(std::make_shared<SoftCurrencyClanDropItemData>(from));
}

// ---- MessageBuilder ----

engine::GameObject* MessageBuilder::TemplateFor(FeedItemType type) const {
    if (prefabs == nullptr) return nullptr;
    switch (type) {
        case FeedItemType::UserKicked: return prefabs->UserKickedMessage();
        case FeedItemType::JoinConfirmed: return prefabs->JoinConfirmedMessage();
        case FeedItemType::ResourceRequest: return prefabs->resourceRequestMessage.Get();
        case FeedItemType::UserPromoted: return prefabs->UserPromotedMessage();
        case FeedItemType::UserDemoted: return prefabs->UserDemotedMessage();
        case FeedItemType::Message: return prefabs->TextMessage();
        case FeedItemType::UserLeft: return prefabs->UserLeftMessage();
        case FeedItemType::UserAccepted: return prefabs->UserAcceptedMessage();
        case FeedItemType::AdministrationMessage: return prefabs->AdministrationMessage();
        case FeedItemType::NewLeader: return prefabs->NewLeaderMessage();
        default: return nullptr;  // 301, 303, 308, 316, 317 and unknown kinds have no view
    }
}

// The caller gets an inactive view that has neither been injected nor filled; Inject and then
// SetData are still to be called.
Message* MessageBuilder::Build(const FeedItem* item) const {
    if (item == nullptr) return nullptr;
    engine::GameObject* source = TemplateFor(item->feedType);
    if (source == nullptr) return nullptr;
    engine::GameObject* copy = engine::Instantiate(source, nullptr);
    // Idle until the feed places it.
    copy->SetActive(false);
    // The lookup goes by the base class, so the component placed on the template decides which
    // concrete view comes out.
    auto* view = copy->GetComponent<Message>();
    if (view == nullptr) {
        // A template without a message component is of no use to the feed, so its copy is
        // destroyed at once instead of being left without an owner.
        engine::DestroyImmediate(copy);
        return nullptr;
    }
    return view;
}

}  // namespace Clans::UI
