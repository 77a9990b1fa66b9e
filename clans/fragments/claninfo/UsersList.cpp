/*
 * Keeps a scrolling list of clan members in step with a set of users. SetUsers filters and sorts,
 * then UpdateViews pairs each user with a reusable row and passes in the cached profile. The
 * current user's row is remembered, and CheckMarkForShow compares its position with the viewport
 * to show a mark at the edge behind which it has gone. A click goes from the row to the list and
 * on to the page. The list's Inject has to come before SetUsers, because new rows copy their icon
 * sources from the list when they are created.
 */
#include "clans/fragments/claninfo/UsersList.h"

#include <fmt/format.h>

#include <algorithm>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/fragments/claninfo/ClanInfoFragment.h"
#include "foundation/assets/UICache.h"
#include "foundation/core/InvariantNumber.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {

void SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (auto* label = text.Get()) label->SetText(value);
}

constexpr int64_t kWeek = 7 * DateUtils::secondsInDay;

}  // namespace

// ---- Shared texts ----

std::optional<std::string> MemberTexts::WeeklyScore(double weeklyScore, int64_t onlineSpan) {
    // A span of exactly seven days already counts as away, so the label is hidden from that second
    // on.
    if (weeklyScore == 0 || onlineSpan >= kWeek) return std::nullopt;
    // The pattern puts the sign in front of gains as well as losses: 120 reads +120 and -35 reads
    // -35.
    return InvariantNumber::FormatPattern(weeklyScore, "+#;-#;0");
}

std::string MemberTexts::Relative(const TimedMessage& message) {
    return ClansLocalization::Get(message.key, message.valueCount, Modificator::DontModify);
}

// A missing profile and an empty nickname end the same way, with a stand-by name worked out from
// the player id.
std::string MemberTexts::Name(const IPlayerProfile* profile, const std::string& playerId) {
    std::string nickname = profile != nullptr ? profile->Nickname() : std::string();
    return nickname.empty() ? ValidateHelper::PlayerIdToTempNick(playerId) : nickname;
}

// ---- Edge mark contents ----

void UserMarkController::SetUser(IPlayerProfile* profile, int place) {
    // Without a profile the mark keeps its earlier contents, the place included.
    if (profile == nullptr) return;
    SetText(nameText, profile->Nickname());
    SetText(placeText, fmt::format("#{}", place));
    if (auto* icon = userIcon.Get()) icon->SetIcon(profile->Icon(), icons);
}

// ---- Member row ----

void UserCellController::Awake() { atlas = Korvel::GameCore::Graphic::UICache::Instance().TakeAtlas("core"); }

void UserCellController::OnDestroy() {
    user.reset();
    // The slide is registered on the mark's object, so it is cancelled there before the row goes
    // away.
    if (auto* mark = playerMark.Get()) tween::CancelAll(mark->GetGameObject());
}

// Looked up on first use and then cached, since CheckMarkForShow asks for it at each scroll step.
ui::RectTransform* UserCellController::RectTransform() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

void UserCellController::Inject(UsersListController* listValue, const PredefinedIconsContainer* iconsValue,
                                const SpritePack* scorePack, const SubscriptionSpritesContainer* subsValue, float) {
    // The containers are borrowed, not owned. The score pack goes straight to its view and is not
    // kept in the row.
    listController = listValue;
    profileIcons = iconsValue;
    subsSprites = subsValue;
    if (auto* view = scoreImage.Get()) view->SetSpritePack(scorePack);
}

// The fields must be stored first, because both calls at the end read them. UpdateView puts the
// own mark outside at once and ShowPlayerMark slides it back in, so each SetData replays the slide
// on the own row.
void UserCellController::SetData(std::shared_ptr<ClanUser> value, int placeValue, bool isPlayerValue,
                                 IPlayerProfile* profileValue) {
    user = std::move(value);
    place = placeValue;
    isPlayer = isPlayerValue;
    profile = profileValue;
    UpdateView();
    ShowPlayerMark();
}

void UserCellController::UpdateView() {
    if (!user) return;
    const ClanUser& member = *user;
    if (auto* underline = moderatolUnderline.Get()) {
        const bool admin = ClanRoleUtils::IsAdministrator(member.Role);
        // The administrator test wins: a role that passes both tests gets the administrator
        // colour.
        const bool moderator = !admin && ClanRoleUtils::IsModerator(member.Role);
        underline->GetGameObject()->SetActive(admin || moderator);
        if (admin) underline->color = adminUnderlineColor;
        else if (moderator) underline->color = moderatorUnderlineColor;
    }
    SetText(nameText, MemberTexts::Name(profile, member.Id));
    SetText(placeText, std::to_string(place));
    SetText(scoreText, InvariantNumber::FormatDouble(member.Score));

    ClanCore* clanCore = listController ? listController->Core() : nullptr;
    const int64_t actual = clanCore != nullptr ? clanCore->ActualTime() : 0;
    const int64_t onlineSpan = actual - member.OnlineDate;
    // Membership is counted as at least one day, so someone who joined two hours ago gets the
    // one-day text instead of hours.
    const int64_t inClanSpan = std::max<int64_t>(actual - member.JoinDate, DateUtils::secondsInDay);

    if (auto* weekly = weeklyScoreText.Get()) {
        // No profile counts as a score of 0, which hides the label.
        const auto text = MemberTexts::WeeklyScore(profile != nullptr ? profile->WeeklyScore() : 0, onlineSpan);
        weekly->GetGameObject()->SetActive(text.has_value());
        if (text) weekly->SetText(*text);
    }
    const TimedMessage online = DateUtils::ToTimedMessage(std::chrono::seconds(onlineSpan));
    // The key is used as a signal here: a span this short is shown as being online, and longer
    // ones as offline plus the relative time.
    if (online.key == "JUST_NOW") {
        SetText(onlineDateText, ClansLocalization::Get("CLANS_ONLINE", Modificator::DontModify));
    } else {
        SetText(onlineDateText, fmt::format("{} {}", ClansLocalization::Get("CLANS_OFFLINE", Modificator::DontModify),
                                            MemberTexts::Relative(online)));
    }
    SetText(joinDateText, fmt::format("{} {}", ClansLocalization::Get("CLANS_IN_CLAN", Modificator::DontModify),
                                      MemberTexts::Relative(DateUtils::ToTimedMessage(std::chrono::seconds(inClanSpan)))));
    if (auto* icon = iconView.Get()) icon->SetIcon(profile != nullptr ? profile->Icon() : nullptr, profileIcons);

    if (auto* container = playerMarkContainer.Get()) container->SetActive(isPlayer);
    // Acts on the own row alone. Calling UpdateView without ShowPlayerMark afterwards leaves the
    // mark outside.
    HidePlayerMark(true);

    if (auto* mark = roleMark.Get()) {
        // The std::string() branch makes the whole expression a temporary copy, and the const
        // reference keeps it alive to the end of the block.
        const std::string& name = ClanRoleUtils::IsAdministrator(member.Role) ? roleAdminSpriteName
                                  : ClanRoleUtils::IsModerator(member.Role)   ? roleModeratorSpriteName
                                                                              : std::string();
        // An empty name or an absent atlas gives a null sprite, and the next line then hides the
        // object.
        mark->SetSprite(!name.empty() && atlas ? (*atlas)[name] : nullptr);
        mark->GetGameObject()->SetActive(mark->GetSprite() != nullptr);
    }
    if (auto* icon = subscriptionIcon.Get()) {
        const std::optional<std::string> id = profile != nullptr ? profile->SubscriptionId() : std::nullopt;
        // A missing profile, id, container or pack all lead to a null sprite, which switches the
        // container off below.
        const SubscriptionSpritePack* pack = id && subsSprites != nullptr ? (*subsSprites)[*id] : nullptr;
        icon->SetSprite(pack != nullptr ? pack->SimpleSprite() : nullptr);
        if (auto* container = subscriptionContainer.Get()) container->SetActive(icon->GetSprite() != nullptr);
    }
}

void UserCellController::ShowPlayerMark() {
    auto* mark = playerMark.Get();
    if (!isPlayer || mark == nullptr) return;
    // A hide that is still running would pull against this move, so it is cancelled first.
    tween::CancelAll(mark->GetGameObject());
    tween::MoveAnchored(mark, {0, 0}, markTime).SetEase(tween::Ease::OutQuad);
}

void UserCellController::HidePlayerMark(bool force) {
    auto* mark = playerMark.Get();
    if (!isPlayer || mark == nullptr) return;
    tween::CancelAll(mark->GetGameObject());
    // The hidden place is the mark's own width to the side: a mark 40 wide rests at (40, 0), and
    // (0, 0) is the shown place.
    const engine::Vector2 away{mark->SizeDelta().x, 0};
    if (force) mark->SetAnchoredPosition(away);
    else tween::MoveAnchored(mark, away, markTime).SetEase(tween::Ease::InQuad);
}

void UserCellController::OnPointerClick(ui::PointerEventData& eventData) {
    if (auto* list = listController.Get()) list->OnItemSelected(this, eventData.position, {});
}

// ---- Member list ----

void UsersListController::Inject(ClanCore* coreValue, const PredefinedIconsContainer* iconsValue,
                                 const SpritePack* scoreValue, const SubscriptionSpritesContainer* subsValue,
                                 ClanInfoFragment* fragmentValue) {
    core = coreValue;
    profileIcons = iconsValue;
    scoreIcon = scoreValue;
    subsSprites = subsValue;
    fragment = fragmentValue;
    // The marks need their icon container before UpdateViews calls SetUser on them.
    for (const auto& mark : markControllers)
        if (auto* view = mark.Get()) view->Inject(iconsValue);
}

void UsersListController::Start() {
    if (auto* view = scroll.Get()) {
        // The token is kept so that OnDestroy can remove this one listener.
        scrollToken = view->onValueChanged.AddListener(
            engine::Guarded(engine::Ref<UsersListController>(this), [this](engine::Vector2) { CheckMarkForShow(); }));
    }
}

void UsersListController::OnDestroy() {
    if (auto* view = scroll.Get()) view->onValueChanged.RemoveListener(scrollToken);
}

// Three-way result: the larger numeric role goes first, then the larger score, and 0 means a tie.
int UsersListController::SortUsers(const ClanUser& x, const ClanUser& y) {
    if (x.Role != y.Role) return static_cast<int>(x.Role) > static_cast<int>(y.Role) ? -1 : 1;
    if (x.Score != y.Score) return x.Score > y.Score ? -1 : 1;
    return 0;
}

void UsersListController::SetUsers(const std::vector<std::shared_ptr<ClanUser>>* value) {
    // A null list therefore empties the view instead of keeping the old rows.
    users.clear();
    if (value != nullptr) {
        for (const auto& user : *value)
            if (user && ClanRoleUtils::IsClanMember(user->Role)) users.push_back(user);
    }
    // Stable, so members tied on role and score keep their incoming order. The filter above has
    // removed null entries, so the comparison may dereference.
    std::stable_sort(users.begin(), users.end(), [](const auto& x, const auto& y) { return SortUsers(*x, *y) < 0; });
    UpdateViews();
}

void UsersListController::UpdateViews() {
    PlayerProfileCache* cache = core != nullptr ? core->State().ProfileCache() : nullptr;
    ui::RectTransform* content = scroll ? scroll->Content() : nullptr;
    userItem = nullptr;
    for (size_t i = 0; i < users.size(); ++i) {
        // Row i shows user i, and rows are added just where they run short: with three rows and
        // five users, two are made.
        if (i >= items.size()) {
            if (!cellPrefab || content == nullptr) break;
            engine::GameObject* copy = engine::Instantiate(cellPrefab->GetGameObject(), content->GetGameObject());
            // Row templates are built inactive, so the copy has to be switched on.
            copy->SetActive(true);
            copy->SetAsLastSibling();
            auto* cell = copy->GetComponent<UserCellController>();
            const float width = scroll->Viewport() != nullptr ? scroll->Viewport()->GetRect().width : 0.0f;
            cell->Inject(this, profileIcons, scoreIcon, subsSprites, width);
            items.emplace_back(cell);
        }
        UserCellController* cell = items[i].Get();
        // A row destroyed elsewhere leaves a gap, but the places after it still count its user.
        if (cell == nullptr) continue;
        const std::shared_ptr<ClanUser>& user = users[i];
        IPlayerProfile* profile = cache != nullptr ? cache->GetCachedPlayer(user->Id) : nullptr;
        const bool isPlayer = core != nullptr && core->State().IsCurrentUser(user.get());
        const int place = static_cast<int>(i) + 1;
        cell->SetData(user, place, isPlayer, profile);
        if (isPlayer) {
            for (const auto& mark : markControllers)
                if (auto* view = mark.Get()) view->SetUser(profile, place);
            userItem = cell;
        }
    }
    // Both marks vanish at once, as the rows may have moved. CheckMarkForShow brings the right one
    // back after layout.
    if (auto* top = userTopMark.Get()) top->Hide(true);
    if (auto* bottom = userBottomMark.Get()) bottom->Hide(true);
    while (items.size() > users.size()) {
        if (auto* cell = items.back().Get()) engine::Destroy(cell->GetGameObject());
        items.pop_back();
    }
    // The own row's position is read at the end of the frame, once new rows have had a chance to
    // be laid out.
    if (userItem && GetGameObject()->ActiveInHierarchy()) StartRoutine(CheckAtEndOfFrame());
}

engine::Routine UsersListController::CheckAtEndOfFrame() {
    co_await engine::WaitForEndOfFrame();
    CheckMarkForShow();
}

void UsersListController::CheckMarkForShow() {
    UserCellController* own = userItem.Get();
    ui::ScrollRect* view = scroll.Get();
    if (own == nullptr || own->RectTransform() == nullptr || view == nullptr || view->Content() == nullptr) return;
    // The row's top measured from the viewport's top. A row at -500 with the content scrolled by
    // 520 gives 20, so it lies above and the top mark shows. Unscrolled in a viewport 400 high it
    // gives -500, below -400, so the bottom mark shows.
    const float y = own->RectTransform()->AnchoredPosition().y + view->Content()->AnchoredPosition().y;
    const float height = view->Viewport() != nullptr ? view->Viewport()->GetRect().height : 0.0f;
    if (auto* top = userTopMark.Get()) {
        if (y > 0) top->Show(false);
        else top->Hide(false);
    }
    if (auto* bottom = userBottomMark.Get()) {
        if (y < -height) bottom->Show(false);
        else bottom->Hide(false);
    }
}

void UsersListController::LostFocus() {
    if (auto* own = userItem.Get()) own->HidePlayerMark(false);
}

void UsersListController::OnItemSelected(UserCellController* cell, engine::Vector2 position,
                                         const ui::ScreenToWorld& camera) {
    if (cell == nullptr) return;
    if (auto* page = fragment.Get()) page->OnUserSelected(cell->User(), cell->Profile(), position, camera);
}

}  // namespace Clans::UI
