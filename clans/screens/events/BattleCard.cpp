/*
 * Draws the battle event as three lines of text: a title, a time that depends on the card state,
 * and the own clan's place. The base class drives it through ticks, state changes and rating
 * loads, and nearly all of these end in UpdateTexts, which rebuilds the lines from the current
 * values. The template built at the end carries no tap listener; each live card adds its own in
 * Start.
 */
#include "clans/screens/events/BattleCard.h"

#include <fmt/format.h>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/events/EventsCore.h"
#include "clans/fragments/battle/BattleViews.h"
#include "clans/widgets/ScreenHelpers.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI {

namespace {

std::string CardText(const char* key) { return ClansLocalization::Get(key, Modificator::DontModify); }

// Keeps one shared inactive parent for card templates, so a template under it is not active in the
// scene. It survives scene loads, and is created again if the reference is found empty.
engine::GameObject* CardHolder() {
    static engine::Ref<engine::GameObject> holder;
    if (!holder) {
        auto* object = engine::GameObject::Create("~~ClanBattleCard");
        object->SetActive(false);
        engine::DontDestroyOnLoad(object);
        holder = object;
    }
    return holder.Get();
}

}  // namespace

void BattleCardView::Start() {
    if (auto* tap = button.Get())
        tap->onClick.AddListener(engine::Guarded(engine::Ref<BattleCardView>(this), [this] { OpenBattle(); }));
    UpdateTexts();
}

void BattleCardView::OnTick() {
    BattleEventCard::OnTick();
    // The base tick may have destroyed the card. Otherwise the texts are rebuilt even when the
    // state is unchanged, because the remaining time moves with every tick.
    if (!Disposed()) UpdateTexts();
}

void BattleCardView::OnClanLoaded(int position, const std::shared_ptr<Clans::Clan>& clan,
                                  const std::shared_ptr<BattleClanData>&) {
    // Clans arrive one by one, and only the user's own sets the place. Positions start at 1, so 0
    // stands for a place not known yet.
    if (clan && Core() != nullptr && Core()->State().IsUserClan(clan->Id())) ownPlace = position;
    UpdateTexts();
}

// Works before any event is attached: the time line is then empty or fixed text, and the place
// stays blank.
void BattleCardView::UpdateTexts() {
    Clans::BattleEvent* event = BattleEvent();
    const int64_t now = Chronometer();
    const auto battle = event != nullptr ? event->Battle() : nullptr;
    std::string title = CardText("CLANS_BATTLE_CARD"), time;
    // A running battle counts down to its end, while the two waiting states count down to the next
    // battle. Undefined leaves the time line empty.
    switch (State()) {
        case CardState::InBattle:
            time = battle ? BattleTimeText(battle->EndDate - now) : std::string();
            break;
        case CardState::CountDown:
        case CardState::WaitBattle:
            time = event != nullptr ? BattleTimeText(event->NextBattleTime() - now) : std::string();
            break;
        case CardState::EndingBattle:
        case CardState::EndBattle:
        case CardState::Close:
            time = CardText("CLANS_BATTLE_CARD_OVER");
            break;
        case CardState::Undefined:
            break;
    }
    if (auto* text = titleText.Get()) text->SetText(title);
    if (auto* text = timeText.Get()) text->SetText(time);
    // Both numbers must be known: place 3 among 10 clans reads "#3 / 10", and a place of 0 clears
    // the line.
    if (auto* text = placeText.Get())
        text->SetText(ownPlace > 0 && clansCount > 0 ? fmt::format("#{} / {}", ownPlace, clansCount) : std::string());
}

namespace BattleCardTemplates {

BattleCardView* BuildBattleCard() {
    auto* rect = ui::CreateRect("BattleCard", CardHolder(), {180, 130});
    ui::Image* image = ui::AddImage(rect, ColorUtils::FromHex(0x8D2109FFu));
    image->SetSprite(WidgetTemplates::CoreSprite("clan_plate_bg"));
    image->type = ui::Image::Type::Sliced;
    auto* card = rect->GetGameObject()->AddComponent<BattleCardView>();
    card->button = ui::AddButton(rect);
    // Labels are 170 wide inside the 180 wide plate and are stacked around its centre at 38, 0 and
    // -38.
    auto label = [&](const char* name, float y, int size) {
        ui::Text* text = WidgetTemplates::BuildLabel(rect, name, "", {170, 40}, {0, y}, size, false);
        text->SetColor(engine::Color::White());
        return text;
    };
    card->titleText = label("Title", 38, 24);
    card->timeText = label("TimeLeft", 0, 30);
    card->placeText = label("Place", -38, 22);
    return card;
}

}  // namespace BattleCardTemplates

}  // namespace Clans::UI
