/*
 * Draws the clan battle page and builds its template in code. BattlePageView fills in the hooks of
 * BattleEventFragment: old rows are cleared, one row per clan is copied from a hidden row template
 * with its place and score, and the title, icon and best member follow when that clan's record
 * arrives. A row's index in the list is its place minus one, and this is how late answers find
 * their row. BuildBattlePage creates the objects and stores the references that the view reads.
 */
#include "clans/fragments/battle/BattleViews.h"

#include <fmt/format.h>

#include <algorithm>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/events/EventsCore.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/widgets/ScreenHelpers.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI {

namespace {

using WidgetTemplates::BuildLabel;
using WidgetTemplates::BuildSpriteButton;
using WidgetTemplates::CoreSprite;

const engine::Color kBattleDark = ColorUtils::FromHex(0x382E28FFu);
const engine::Color kBattleMuted = ColorUtils::FromHex(0x7A6E66FFu);
const engine::Color kBattleAccent = ColorUtils::FromHex(0x8D2109FFu);
const engine::Color kBattleOwn = ColorUtils::FromHex(0xF6E3B4FFu);
const engine::Color kBattleSheet = ColorUtils::FromHex(0xF3EEE8FFu);

std::string Localized(const char* key) { return ClansLocalization::Get(key, Modificator::DontModify); }

std::string WithValue(const char* key, const std::string& value) {
    std::string text = Localized(key);
    // Replaces just the first placeholder, and a text without one comes back unchanged. Plain
    // replacement leaves other braces in a translation as they are, where a formatting call could
    // reject them.
    if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// Rounds to a whole number, so 1234.6 reads "1235".
std::string ScoreText(double score) { return fmt::format("{:.0f}", score); }

engine::GameObject* BattleHolder() {
    static engine::Ref<engine::GameObject> holder;
    // Made on first use and again if the object has been destroyed. The holder is inactive, so the
    // templates under it do not run, and it survives scene changes.
    if (!holder) {
        auto* object = engine::GameObject::Create("~~ClanBattlePages");
        object->SetActive(false);
        engine::DontDestroyOnLoad(object);
        holder = object;
    }
    return holder.Get();
}

ui::Text* BattleLabel(ui::RectTransform* parent, const char* name, const std::string& text, engine::Vector2 size,
                      engine::Vector2 at, int fontSize, bool localised, engine::Color colour,
                      ui::TextAnchor alignment = ui::TextAnchor::MiddleCenter) {
    ui::Text* label = BuildLabel(parent, name, text, size, at, fontSize, localised);
    label->SetColor(colour);
    label->alignment = alignment;
    return label;
}

}  // namespace

std::string BattleTimeText(int64_t seconds) {
    // A moment already past counts as zero and reads "00:00:00".
    seconds = std::max<int64_t>(seconds, 0);
    // 93784 seconds are 1 day, 2 hours, 3 minutes and 4 seconds and read "1d 2h"; from one day up
    // the smaller parts are dropped. 7384 seconds read "02:03:04".
    const int64_t days = seconds / 86400, hours = seconds % 86400 / 3600, minutes = seconds % 3600 / 60;
    if (days > 0) return fmt::format("{}d {}h", days, hours);
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds % 60);
}

int64_t BattleNow(ClanCore* core) { return core != nullptr ? core->ActualTime() : 0; }

void BattlePageView::OnPageStart() {
    BattleEventFragment::OnPageStart();
    // The battle the event holds already is shown at once; each synchronisation redraws it.
    OnEventSyncrhonized();
    // The template's time line is empty, so it is filled right away.
    UpdateTime();
}

void BattlePageView::UpdateTime() {
    auto* text = timeText.Get();
    Clans::BattleEvent* event = BattleEvent();
    if (text == nullptr) return;
    const int64_t now = BattleNow(Core());
    const auto battle = event != nullptr ? event->Battle() : nullptr;
    // A running battle comes first, then a next battle that is still ahead. Everything else, a
    // missing event included, shows the ended text.
    if (battle && battle->IsOnProcess(now)) text->SetText(WithValue("CLANS_BATTLE_ENDS_IN", BattleTimeText(battle->EndDate - now)));
    else if (event != nullptr && event->NextBattleTime() > now)
        text->SetText(WithValue("CLANS_BATTLE_STARTS_IN", BattleTimeText(event->NextBattleTime() - now)));
    else text->SetText(Localized("CLANS_BATTLE_ENDED"));
}

void BattlePageView::OnStartLoadingRatingData() {
    // A row may have been destroyed elsewhere, so each reference is tested before its object is
    // removed.
    for (auto& row : rows)
        if (auto* made = row.Get()) engine::Destroy(made->GetGameObject());
    rows.clear();
    // The "no clans" text stands until SetupClansData decides; when there is no battle that call
    // does not come and the text stays.
    if (auto* empty = emptyText.Get()) empty->GetGameObject()->SetActive(true);
}

void BattlePageView::SetupClansData(const std::vector<std::shared_ptr<BattleClanData>>& clansData) {
    auto* parent = list.Get();
    auto* prototype = rowTemplate.Get();
    // Without a list or a row template no rows are made, and OnClanLoaded then ignores the answers
    // because their positions are out of range.
    if (parent == nullptr || prototype == nullptr) return;
    if (auto* empty = emptyText.Get()) empty->GetGameObject()->SetActive(clansData.empty());
    int place = 0;
    for (const auto& entry : clansData) {
        ++place;
        engine::GameObject* copy = engine::Instantiate(prototype, parent->GetGameObject());
        copy->SetActive(true);
        auto* row = copy->GetComponent<BattleClanRow>();
        // Added even when the copy has no row component: skipping it would shift every later clan
        // by one against its position.
        rows.emplace_back(row);
        if (row == nullptr) continue;
        if (row->placeText) row->placeText->SetText(fmt::format("#{}", place));
        if (row->scoreText) row->scoreText->SetText(entry ? ScoreText(entry->Score) : std::string("0"));
        if (row->titleText) row->titleText->SetText("...");
        if (auto* icon = row->iconView.Get()) icon->ClearIcon();  // until the clan's record comes
        if (row->ownMark) row->ownMark->SetActive(false);
        // Stays hidden until the clan's record names a best member.
        if (row->bestButton) row->bestButton->GetGameObject()->SetActive(false);
        const engine::Ref<BattlePageView> self(this);
        // Rows are destroyed at the next synchronisation, so the listeners hold a reference they
        // can test. They read the clan and the best member at the moment of the click; before the
        // record arrives these are empty, and the open methods ignore an empty value.
        const engine::Ref<BattleClanRow> cell(row);
        if (row->clanButton)
            row->clanButton->onClick.AddListener(engine::Guarded(self, [this, cell] {
                if (auto* r = cell.Get()) OpenClanFragment(r->clan);
            }));
        if (row->bestButton)
            row->bestButton->onClick.AddListener(engine::Guarded(self, [this, cell] {
                if (auto* r = cell.Get()) OpenPlayerFragment(r->best);
            }));
    }
}

void BattlePageView::OnClanLoaded(int position, const std::shared_ptr<Clans::Clan>& clan,
                                  const std::shared_ptr<BattleClanData>& data) {
    // Positions start at 1, so with three rows 1 to 3 are accepted and 3 is the row at index 2.
    if (position < 1 || position > static_cast<int>(rows.size()) || !clan) return;
    auto* row = rows[static_cast<size_t>(position - 1)].Get();
    if (row == nullptr) return;
    row->clan = clan;
    if (row->titleText) row->titleText->SetText(clan->Title());
    if (auto* icon = row->iconView.Get()) icon->SetIcon(clan->Icon(), ClanIcons());
    // Without battle data the score written by SetupClansData stays.
    if (row->scoreText && data) row->scoreText->SetText(ScoreText(data->Score));
    const bool own = Core() != nullptr && Core()->State().IsUserClan(clan->Id());
    if (row->ownMark) row->ownMark->SetActive(own);
    // Colours the row's own plate, so the image has to sit on the same object as the row
    // component.
    if (auto* image = row->GetComponent<ui::Image>()) image->SetColor(own ? kBattleOwn : engine::Color::White());
    // The member who brought the most to this battle.
    std::shared_ptr<ClanUser> best;
    // Only users whose role counts as clan membership take part. The comparison is strict, so the
    // first of equals wins: scores 40, 70, 70 choose the second user. If nobody has scored, the
    // first member is still chosen.
    for (const auto& user : clan->Users())
        if (user && ClanRoleUtils::IsClanMember(user->Role) && (!best || user->BattleScore > best->BattleScore)) best = user;
    row->best = best;
    if (row->bestButton) row->bestButton->GetGameObject()->SetActive(best != nullptr);
    if (row->bestText && best) {
        // The score is shown at once, as "+70", and the nickname is put before it when the profile
        // arrives. If the profile never comes, the score alone remains.
        row->bestText->SetText(WithValue("CLANS_BATTLE_BEST", "+" + ScoreText(best->BattleScore)));
        PlayerProfileCache* cache = Core() != nullptr ? Core()->State().ProfileCache() : nullptr;
        if (cache != nullptr) {
            const engine::Ref<BattleClanRow> cell(row);
            // Copied now, so the later text shows the same score even if the member's record
            // changes in between.
            const double score = best->BattleScore;
            cache->GetPlayerAsync(
                best->Id,
                [cell, score](IPlayerProfile* profile) {
                    // The answer holds no reference to the page, just to the row, which may be
                    // gone by the time it comes.
                    auto* r = cell.Get();
                    if (r == nullptr || !r->bestText || profile == nullptr) return;
                    r->bestText->SetText(WithValue("CLANS_BATTLE_BEST", profile->Nickname() + " +" + ScoreText(score)));
                },
                nullptr);
        }
    }
}

namespace BattleTemplates {

BattlePageView* BuildBattlePage() {
    auto* rect = ui::CreateStretchedRect("BattleEventFragment", BattleHolder());
    auto* page = rect->GetGameObject()->AddComponent<BattlePageView>();
    auto* sheet = ui::CreateStretchedRect("Container", rect->GetGameObject(), 0, 0, 120, -40);
    ui::Image* image = ui::AddImage(sheet, kBattleSheet);
    image->SetSprite(CoreSprite("clan_panel_bg"));
    image->type = ui::Image::Type::Sliced;
    page->container = sheet;
    auto* title = BattleLabel(sheet, "Title", "CLANS_BATTLE_TITLE", {700, 90}, {}, 50, true, kBattleDark);
    auto* titleRect = title->GetComponent<ui::RectTransform>();
    // Anchor and pivot both sit at the top centre, so the offsets count down from the sheet's
    // upper edge. The title starts at 40 and is 90 high, ending at 130; the time line runs from
    // 140 to 200, and the list begins at 230. Changing one height means moving what lies below it.
    titleRect->SetAnchors({0.5f, 1}, {0.5f, 1});
    titleRect->SetPivot({0.5f, 1});
    titleRect->SetAnchoredPosition({0, -40});
    page->timeText = BattleLabel(sheet, "TimeLeft", "", {800, 60}, {}, 36, false, kBattleAccent);
    auto* timeRect = page->timeText->GetComponent<ui::RectTransform>();
    timeRect->SetAnchors({0.5f, 1}, {0.5f, 1});
    timeRect->SetPivot({0.5f, 1});
    timeRect->SetAnchoredPosition({0, -140});

    auto* list = ui::CreateRect("Clans", sheet, {940, 0});
    list->SetAnchors({0.5f, 1}, {0.5f, 1});
    // The list is created with no height and grows with its content; the pivot at the top makes it
    // grow downwards.
    list->SetPivot({0.5f, 1});
    list->SetAnchoredPosition({0, -230});
    auto* group = list->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    group->spacing = 14;
    group->childForceExpandHeight = false;
    // Lets the group take each row's height from its layout element. Four rows of 150 with three
    // gaps of 14 make a list 642 high.
    group->childControlHeight = true;
    auto* fitter = list->GetGameObject()->AddComponent<ui::ContentSizeFitter>();
    fitter->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    page->list = list;
    page->emptyText = BattleLabel(sheet, "Empty", "CLANS_BATTLE_NO_CLANS", {800, 60}, {0, 0}, 32, true, kBattleMuted);

    // One clan's row: place, name and score on a plate that opens the clan; the best member below.
    auto* row = ui::CreateRect("ClanRow", sheet, {940, 150});
    row->GetGameObject()->AddComponent<ui::LayoutElement>()->preferredHeight = 150;
    // This image lies on the row object itself, where OnClanLoaded looks for it to mark the user's
    // own clan.
    ui::Image* plate = ui::AddImage(row, engine::Color::White());
    plate->SetSprite(CoreSprite("clan_plate_bg"));
    plate->type = ui::Image::Type::Sliced;
    auto* cell = row->GetGameObject()->AddComponent<BattleClanRow>();
    // The whole row is the button that opens the clan; the best member gets a separate button
    // inside it.
    cell->clanButton = ui::AddButton(row);
    cell->placeText = BattleLabel(row, "Place", "", {120, 70}, {-390, 18}, 40, false, kBattleAccent);
    cell->iconView = WidgetTemplates::BuildPredefinedIconView(row->GetGameObject(), false, {96, 96});
    cell->iconView->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-275, 0});
    cell->titleText = BattleLabel(row, "Title", "", {420, 60}, {-10, 28}, 36, false, kBattleDark, ui::TextAnchor::MiddleLeft);
    cell->scoreText = BattleLabel(row, "Score", "", {200, 60}, {350, 28}, 36, false, kBattleDark, ui::TextAnchor::MiddleRight);
    auto* mark = BattleLabel(row, "OwnClan", "CLANS_BATTLE_YOUR_CLAN", {200, 44}, {-390, -38}, 24, true, kBattleAccent);
    cell->ownMark = mark->GetGameObject();
    cell->bestButton = BuildSpriteButton(row, "Best", "", {420, 52}, {150, -38}, ColorUtils::FromHex(0xEFE6DCFFu));
    cell->bestText = BattleLabel(cell->bestButton->GetComponent<ui::RectTransform>(), "Text", "", {400, 48}, {0, 0}, 26, false,
                                 kBattleMuted);
    // Hidden, because it serves only as a pattern; SetupClansData switches each copy on. It hangs
    // under the sheet and not under the list, so it takes no place among the real rows.
    row->GetGameObject()->SetActive(false);
    page->rowTemplate = row->GetGameObject();
    return page;
}

}  // namespace BattleTemplates

}  // namespace Clans::UI
