#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "clans/core/config/ClansConfiguration.h"
#include "clans/fragments/FragmentsController.h"
#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Event.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TextureImage.h"

class ClanCore;
class BannerData;
class DUZivarOzazeve;
class IReferalsModule;

namespace Clans {
class IState;
}

namespace Clans::UI {

class CardsListController;

// A badge with a count on a card; cards are ordered by their place among their siblings.
class CardActivityMark : public engine::Component {
public:
    engine::Ref<engine::GameObject> mark;
    engine::Ref<ui::Text> counter;  // may be absent

    int EventsCount() const { return eventsCount; }
    void SetEventsCount(int value);
    bool MarkActive() const { return eventsCount > 0; }
    ui::Event<>& OnActivityChange() { return onActivityChange; }
    ui::RectTransform* RectTransform();

    void Start() override;

    // "!" from 10 on, else the count.
    static std::string CounterText(int count);

private:
    void UpdateViews();
    bool started = false;
    engine::Ref<ui::RectTransform> rectTransform;
    int eventsCount = 0;
    ui::Event<> onActivityChange;
};

// A button of the strip that opens a page, a store page or another game.
class BaseCard : public engine::Component {
public:
    engine::Ref<ui::Button> button;

    void Inject(ClanCore* core, ClansConfiguration* configuration, FragmentsController* fragmentsController);
    CardActivityMark* Mark();
    bool Disposed() const { return disposed; }

    virtual void CheckForUpdates() {}
    virtual void OnClick() = 0;

    void Start() override { OnCardStart(); }
    void OnDestroy() override { OnCardDestroy(); }

protected:
    virtual void OnCardStart();
    virtual void OnCardDestroy() { disposed = true; }
    void SetMarkCount(int count) {
        if (auto* own = Mark()) own->SetEventsCount(count);
    }

    ClanCore* Core = nullptr;
    ClansConfiguration* Configuration = nullptr;
    engine::Ref<FragmentsController> Fragments;

private:
    engine::Ref<CardActivityMark> mark;
    bool markLooked = false;
    bool disposed = false;
};

// Rankings and search; a badge while the player has no clan.
class ClansCard : public BaseCard {
public:
    void OnClick() override;

protected:
    void OnCardStart() override;
    void OnCardDestroy() override;

private:
    void Follow();
    std::shared_ptr<Clans::IState> state;
    uint64_t token = 0;
};

// The invite page; a badge with the invite rewards not yet taken.
class FriendsCard : public BaseCard {
public:
    void OnClick() override;
    void CheckForUpdates() override;
    void Awake() override;

protected:
    void OnCardStart() override;

private:
    IReferalsModule* referals = nullptr;
};

class SupportCard : public BaseCard {
public:
    void OnClick() override;
};

// The maker's developer page in the store, when the configuration enables it.
class AppStoreCard : public BaseCard {
public:
    void OnClick() override;

protected:
    void OnCardStart() override;
};

// Cards with no action in this game: visible or not by the configuration, a log line on a tap.
class UnsupportedCard : public BaseCard {
public:
    void OnClick() override;

protected:
    void OnCardStart() override;
    virtual bool Visible() const { return false; }
    virtual const char* Message() const { return "Not supported yet."; }
};

class GPlayAchievementsCard : public UnsupportedCard {
protected:
    bool Visible() const override;
};
class GPlayLeaderboardCard : public UnsupportedCard {
protected:
    bool Visible() const override;
};
class GameCenterCard : public UnsupportedCard {};
class GlobalChatCard : public UnsupportedCard {};
class SocialFriendsCard : public UnsupportedCard {
protected:
    const char* Message() const override { return "Not supported yet"; }
};
class VantorCard : public UnsupportedCard {
protected:
    const char* Message() const override { return "Not supported yet :("; }
};

// One of the maker's other games, from the cross-promotion list.
class GameCard : public BaseCard {
public:
    static constexpr float fadeTime = 0.2f;

    engine::Ref<ui::TextureImage> icon;
    engine::Ref<ui::CanvasGroup> loader;

    void SetData(BannerData* bannerData, DUZivarOzazeve* games);
    void OnClick() override;
    BannerData* Banner() const { return bannerData; }

protected:
    void OnCardDestroy() override;

private:
    BannerData* bannerData = nullptr;
    DUZivarOzazeve* games = nullptr;
    bool destroyed = false;
};

// Stands where the game cards go; makes them once the banner list is there, then goes.
class GamesCardsSetup : public engine::Component {
public:
    engine::Ref<CardsListController> listController;
    engine::Ref<GameCard> cardPrefab;
    int startIndex = 0;
    int count = -1;  // negative: every banner from startIndex

    void Start() override;
    void OnDestroy() override;

private:
    void SetupCards();
    DUZivarOzazeve* games = nullptr;
    uint64_t token = 0;
    bool disposed = false;
};

}  // namespace Clans::UI
