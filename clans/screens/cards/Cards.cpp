/*
 * Gives the cards their taps, badge counts and visibility, and creates the game cards from the
 * banner list. A card gets its core, configuration and page stack through Inject, or from the
 * strip above it when it starts, and a subclass calls the base start first so that these are
 * ready. Results that arrive later reach a card through a Ref and are dropped once it is disposed.
 * GamesCardsSetup waits for the banners, copies the template once for each, and then destroys its
 * own object.
 */
#include "clans/screens/cards/Cards.h"

#include "clans/core/ClanCore.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/screens/cards/CardsListController.h"
#include "foundation/intents/NativeUtils.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/crosspromo/DUZivarOzazeve.h"
#include "framework/referals/ReferalsFeature.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

// --- activity mark ---

std::string CardActivityMark::CounterText(int count) { return count >= 10 ? "!" : std::to_string(count); }

void CardActivityMark::SetEventsCount(int value) {
    if (value == eventsCount) return;
    eventsCount = value;
    // Before Start the count is only stored. Start then draws it without raising the event, so a
    // listener has to read the first value itself.
    if (!started) return;
    UpdateViews();
    onActivityChange.Invoke();
}

ui::RectTransform* CardActivityMark::RectTransform() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

void CardActivityMark::Start() {
    started = true;
    UpdateViews();
}

void CardActivityMark::UpdateViews() {
    if (auto* badge = mark.Get()) badge->SetActive(eventsCount > 0);
    // At zero the old text stays, which does not show because the badge is hidden.
    if (eventsCount > 0 && counter) counter->SetText(CounterText(eventsCount));
}

// --- base card ---

void BaseCard::Inject(ClanCore* core, ClansConfiguration* configuration, FragmentsController* fragmentsController) {
    // The core and the configuration are kept as plain pointers, so both must outlive the card's
    // use of them; only the page stack is held through a Ref.
    Core = core;
    Configuration = configuration;
    Fragments = engine::Ref<FragmentsController>(fragmentsController);
}

CardActivityMark* BaseCard::Mark() {
    // The separate flag tells "not looked yet" from "has no mark", so a card without one does not
    // search again on each count.
    if (!markLooked) {
        mark = GetComponent<CardActivityMark>();
        markLooked = true;
    }
    return mark.Get();
}

void BaseCard::OnCardStart() {
    // A card that starts before its strip takes what the strip was given.
    if (Core == nullptr) {
        if (auto* strip = GetGameObject()->GetComponentInParent<CardsListController>()) {
            Inject(strip->Core(), strip->Configuration(), strip->Fragments());
        }
    }
    if (auto* own = button.Get()) own->onClick.AddListener(engine::Guarded(engine::Ref<BaseCard>(this), [this] { OnClick(); }));
}

// --- cards ---

void ClansCard::OnCardStart() {
    // The base call comes first because it may be what fills Core, and Follow does nothing without
    // it.
    BaseCard::OnCardStart();
    Follow();
}

void ClansCard::Follow() {
    if (Core == nullptr) return;
    // Shows the present state at once; the callback below handles later changes. No clan gives a
    // count of 1, a clan gives 0.
    SetMarkCount(Core->State().Clan() ? 0 : 1);
    const engine::Ref<ClansCard> self(this);
    // The state outlives the core's own shutdown order; the card unsubscribes through it.
    state = Core->SharedState();
    token = state->AddOnClanChanged([self](const std::shared_ptr<Clans::Clan>& clan) {
        if (auto* card = self.Get(); card != nullptr && !card->Disposed()) card->SetMarkCount(clan ? 0 : 1);
    });
}

void ClansCard::OnCardDestroy() {
    // Zero means no subscription was made, as when Follow returned early for lack of a core.
    if (state && token != 0) state->RemoveOnClanChanged(token);
    state.reset();
    token = 0;
    BaseCard::OnCardDestroy();
}

void ClansCard::OnClick() {
    if (auto* stack = Fragments.Get()) stack->ShowClanTop();
}

void FriendsCard::Awake() {
    // Done in Awake so that the pointer is ready when OnCardStart asks for updates. Without the
    // feature it stays null and the badge is never requested.
    if (auto* feature = FeatureStorageUtils::Get<ReferalsFeature>()) referals = feature->Referals();
}

void FriendsCard::OnCardStart() {
    BaseCard::OnCardStart();
    CheckForUpdates();
}

void FriendsCard::CheckForUpdates() {
    if (referals == nullptr || Core == nullptr) return;
    PlayerProfileCache* cache = Core->State().ProfileCache();
    // Without a profile cache the request still goes out, only with no player id.
    const std::optional<std::string> id = cache != nullptr ? std::optional<std::string>(cache->LocalPlayer().Id()) : std::nullopt;
    const engine::Ref<FriendsCard> self(this);
    referals->LoadRewardInformation(
        id,
        [self](const std::shared_ptr<RewardInformation>& information) {
            if (auto* card = self.Get(); card != nullptr && !card->Disposed()) card->SetMarkCount(information ? information->NotTakenCount() : 0);
        },
        [self](int, const std::string&) {
            // A failed request clears the badge, as does a reply without information.
            if (auto* card = self.Get(); card != nullptr && !card->Disposed()) card->SetMarkCount(0);
        });
}

void FriendsCard::OnClick() {
    if (auto* stack = Fragments.Get()) stack->ShowInvites();
}

void SupportCard::OnClick() {
    if (auto* stack = Fragments.Get()) stack->ShowSupport();
}

void AppStoreCard::OnCardStart() {
    BaseCard::OnCardStart();
    // Comes after the base start, which may have just supplied the configuration; with none, the
    // card hides.
    GetGameObject()->SetActive(Configuration != nullptr && Configuration->AppStoreEnabled());
}

void AppStoreCard::OnClick() {
    auto* defaults = FeatureStorageUtils::Get<CoreDefaultsFeature>();
    if (defaults == nullptr || !defaults->DevStoreId()) return;
    NativeUtils::OpenStore(*defaults->DevStoreId());
}

void UnsupportedCard::OnCardStart() {
    BaseCard::OnCardStart();
    // Visible is false by default, so of these cards only the two that override it can stay on
    // screen.
    GetGameObject()->SetActive(Visible());
}

void UnsupportedCard::OnClick() { engine::LogInfo(Message()); }

bool GPlayAchievementsCard::Visible() const { return Configuration != nullptr && Configuration->GplayEnabled(); }
bool GPlayLeaderboardCard::Visible() const { return Configuration != nullptr && Configuration->GplayEnabled(); }

// --- game cards ---

void GameCard::SetData(BannerData* banner, DUZivarOzazeve* feature) {
    bannerData = banner;
    games = feature;
    // Without the feature the card loads no icon and its badge count is left alone.
    if (games == nullptr) return;
    const engine::Ref<GameCard> self(this);
    games->LoadBanner(
        bannerData,
        [self](const BannerTexturePtr& texture) {
            auto* card = self.Get();
            if (card == nullptr || card->Disposed() || !texture) return;
            auto* image = card->icon.Get();
            if (image == nullptr) return;
            image->SetTexture(ui::Texture::FromBytes(texture->url, texture->data));
            // The loader starts to fade only when the icon is fully opaque, so the card is not
            // left blank between the two.
            tween::FadeAlpha(image, 1, fadeTime).OnComplete([self] {
                auto* alive = self.Get();
                // The flag is raised before the tweens are cancelled, so a completion that runs
                // during teardown starts no new fade.
                if (alive == nullptr || alive->destroyed) return;
                if (auto* group = alive->loader.Get()) tween::FadeAlpha(group, 0, fadeTime);
            });
        },
        {});
    if (bannerData != nullptr) SetMarkCount(bannerData->IsOld() ? 0 : 1);
}

void GameCard::OnClick() {
    if (bannerData == nullptr) return;
    // The banner is marked as seen before it is opened, so the badge goes even if there is no
    // feature to open it.
    bannerData->SetIsOld(true);
    SetMarkCount(0);
    // Opens a web address or a store page and refuses a downloaded link of any other shape.
    if (games != nullptr) games->OpenBanner(*bannerData);
}

void GameCard::OnCardDestroy() {
    destroyed = true;
    // The fades run on the icon and the loader, which are separate objects, so each needs its own
    // cancel.
    if (auto* image = icon.Get()) tween::CancelAll(image->GetGameObject());
    if (auto* group = loader.Get()) tween::CancelAll(group->GetGameObject());
    BaseCard::OnCardDestroy();
}

void GamesCardsSetup::Start() {
    games = FeatureStorageUtils::Get<DUZivarOzazeve>();
    if (games == nullptr) return;
    // Banners already loaded are used at once and no subscription is made, so the token stays zero
    // for OnDestroy.
    if (games->DataLoaded()) {
        SetupCards();
        return;
    }
    token = games->AddOnBannersLoaded(engine::Guarded(engine::Ref<GamesCardsSetup>(this), [this] { SetupCards(); }));
}

void GamesCardsSetup::OnDestroy() {
    if (games != nullptr && token != 0) games->RemoveOnBannersLoaded(token);
    token = 0;
    disposed = true;
}

void GamesCardsSetup::SetupCards() {
    if (disposed || games == nullptr) return;
    int end = count < 0 ? games->BannersCount() : startIndex + count;
    // Cuts the range to the banners there are: with startIndex 2, count 3 and 4 banners, end goes
    // from 5 to 4 and items 2 and 3 are used.
    end = std::min(end, games->BannersCount());
    std::vector<BaseCard*> made;
    engine::GameObject* parent = GetGameObject()->Parent();
    if (end - startIndex > 0 && cardPrefab && parent != nullptr) {
        for (int i = std::max(startIndex, 0); i < end; ++i) {
            engine::GameObject* object = engine::Instantiate(cardPrefab->GetGameObject(), parent);
            // Activates the copy itself, whatever state it took from the template.
            object->SetActive(true);
            // Each copy goes directly after the placeholder and pushes the earlier ones on, so
            // items 0, 1, 2 stand as 2, 1, 0 while the made list keeps the banner order.
            object->SetSiblingIndex(GetGameObject()->SiblingIndex() + 1);
            auto* card = object->GetComponent<GameCard>();
            if (card == nullptr) continue;
            card->SetData(games->Item(i), games);
            made.push_back(card);
        }
    }
    if (auto* strip = listController.Get(); strip != nullptr && !made.empty()) strip->OnCardAdded(made);
    // Runs even when no card was made, so the setup happens once; OnDestroy then drops the
    // subscription.
    engine::Destroy(GetGameObject());
}

}  // namespace Clans::UI
