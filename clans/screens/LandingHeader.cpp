/*
 * Moves the landing's header with the chat feed and fills the clan plate, the join requests badge
 * and the player info. A scroll value becomes one offset, from which the header position, the fold
 * edge, the plate's slide and the shadow are all derived; hiding the feed runs the way back.
 * ClanInfoPlate::Validate reads the clans state, writes the texts and passes the number of join
 * requests to the badge, which waits a moment before it redraws. Tweens are cancelled when their
 * owners are destroyed.
 */
#include "clans/screens/LandingHeader.h"

#include <fmt/format.h>

#include <algorithm>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/screens/events/EventCards.h"
#include "foundation/core/InvariantNumber.h"
#include "platform/engine/Time.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// "{0}" and "{1}" as written; other braces stay (a translation is no format string).
std::string FillPlaceholders(std::string text, const std::string& first, const std::string& second) {
    // With "{0} / {1}" and the values 3 and 20 the result is "3 / 20". A mark may occur several
    // times or not at all.
    for (const auto& [mark, value] : {std::pair<const char*, const std::string*>{"{0}", &first}, {"{1}", &second}}) {
        // The search resumes after the inserted value, so a value that contains its own mark
        // cannot make this loop endless. The 3 is the length of a mark.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value->size()))
            text.replace(at, 3, *value);
    }
    return text;
}
}  // namespace

// Looked up on first use, because a call may come before Start.
ui::RectTransform* ClanPlateDataFoldController::Rect() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

// Records the rest position that MoveToOrigin and ResetToStart both measure from.
void ClanPlateDataFoldController::Start() {
    if (auto* rect = Rect()) startPos = rect->AnchoredPosition();
    started = true;
}

void ClanPlateDataFoldController::OnDestroy() { tween::CancelAll(GetGameObject()); }

// Slides the plate sideways: 0 is the rest position, 1 is one full width further along x. With a
// rest x of 20 and a width of 300, 0.5 puts it at 170. Values outside 0 to 1 are clamped.
void ClanPlateDataFoldController::MoveToOrigin(float origin) {
    auto* rect = Rect();
    if (rect == nullptr) return;
    // The rest position must be recorded before the first move, or an already shifted position
    // would be taken for it.
    if (!started) Start();
    origin = std::clamp(origin, 0.0f, 1.0f);
    const engine::Vector2 end{startPos.x + rect->Width(), startPos.y};
    rect->SetAnchoredPosition({Lerp(startPos.x, end.x, origin), Lerp(startPos.y, end.y, origin)});
}

void ClanPlateDataFoldController::ResetToStart() {
    auto* rect = Rect();
    if (rect == nullptr) return;
    tween::CancelAll(GetGameObject());
    tween::MoveAnchored(rect, startPos, resetTime).BindTo(GetGameObject());
}

ui::RectTransform* HeaderController::Rect() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

void HeaderController::Inject(ClanCore* core, const ClanFullSettings* settings, FragmentsController* fragmentsController,
                              ErrorController* errorController) {
    if (auto* slot = eventCardsContainer.Get()) slot->Inject(core, settings, fragmentsController, errorController);
}

// The landing calls this when its first page opens and OnFragmentsClosed when the last one closes,
// so the event cards slot has its errors blocked for as long as pages are open.
void HeaderController::OnFragmentsOpened() {
    errorsBlocked = true;
    if (auto* slot = eventCardsContainer.Get()) slot->BlockErrors();
}

void HeaderController::OnFragmentsClosed() {
    errorsBlocked = false;
    if (auto* slot = eventCardsContainer.Get()) slot->UnblockErrors();
}

void HeaderController::Start() { Rect(); }

void HeaderController::OnDestroy() { tween::CancelAll(GetGameObject()); }

// With the feed hidden OnFeedScrolled ignores its input, so no later scroll could unfold the
// header; it has to be brought back here.
void HeaderController::OnFeedStateChanged(bool showed) {
    feedShowed = showed;
    if (!showed) Show();
}

// Turns the feed's scroll value into an offset between 0 (unfolded) and a (fully folded), where a
// is the menu height plus additionalHeight. The examples below use a menu height of 200 and an
// additionalHeight of 50, so a is 250.
void HeaderController::OnFeedScrolled(float value) {
    auto* rect = Rect();
    auto* menu = headerMenu.Get();
    if (!feedShowed || rect == nullptr || menu == nullptr) return;
    const float h = menu->Height();
    const float a = h + additionalHeight;
    // The steps below divide by a, so a menu without height must stop here.
    if (a <= 0) return;
    const float offset = std::max(0.0f, std::min(a, -moveOrigin * value));
    rect->SetAnchoredPosition({rect->AnchoredPosition().x, offset});
    // Once a scroll moved it, hiding the feed has to bring it back.
    if (offset > 0) isShowed = false;
    // The fold edge stays at 0 until the offset passes the menu height, then follows it: offset
    // 230 gives -30 and 250 gives -50. additionalHeight must not be negative, since clamp needs
    // its lower bound at or below its upper one.
    if (auto* fold = foldRect.Get()) {
        fold->SetAnchoredPosition({fold->AnchoredPosition().x, std::clamp(h - offset, -additionalHeight, 0.0f)});
    }
    // The plate slides out during the second half of the fold: offset 125 gives 0, 187.5 gives 0.5
    // and 250 gives 1.
    if (auto* plate = foldController.Get()) plate->MoveToOrigin(std::max(0.0f, offset - 0.5f * a) / a * 2);
    // The shadow fades over the last fifth: alpha is 1 up to offset 200, 0.5 at 225 and 0 at 250.
    if (auto* image = shadow.Get()) {
        const float t = std::clamp(std::max(0.0f, offset - 0.8f * a) / a * 5, 0.0f, 1.0f);
        image->SetAlpha(Lerp(1, 0, t));
    }
}

// Returns at once if no scroll has moved the header since it was last shown, so hiding an
// unscrolled feed starts no tween.
void HeaderController::Show() {
    if (isShowed) return;
    isShowed = true;
    auto* rect = Rect();
    if (rect == nullptr) return;
    tween::CancelAll(GetGameObject());
    tween::MoveAnchoredY(rect, 0, tweenTime).SetEase(tween::Ease::OutQuad).BindTo(GetGameObject());
    // The plate sits on its own object and is not covered by the header's tween, so it is sent
    // back separately.
    if (auto* plate = foldController.Get()) plate->ResetToStart();
    // The unfolded header looks as it did before the scroll: fold edge in place, shadow visible.
    if (auto* fold = foldRect.Get()) fold->SetAnchoredPosition({fold->AnchoredPosition().x, 0.0f});
    if (auto* image = shadow.Get()) image->SetAlpha(1);
}

void ClanRequestController::Awake() {
    if (auto* background = backgroundImage.Get()) background->SetColor(noRequestsColor);
    if (auto* text = requestCountText.Get()) text->GetGameObject()->SetActive(moved);
}

// The shift runs on the clan info's object and the delayed update on this one, so both have to be
// cancelled.
void ClanRequestController::OnDestroy() {
    if (auto* rect = clanInfoRect.Get()) tween::CancelAll(rect->GetGameObject());
    tween::CancelAll(GetGameObject());
    pendingUpdate = -1;
}

// Collects quick changes into one redraw. Each real change restarts the delay, so 2 followed by 5
// within updateDelay redraws once, with 5. Unchanged input is ignored and a negative count is
// treated as 0.
void ClanRequestController::SetRequests(int count, bool canShow) {
    count = std::max(0, count);
    if (count == requestsCount && canShow == canShowRequests) return;
    requestsCount = count;
    canShowRequests = canShow;
    if (pendingUpdate != -1) tween::Cancel(pendingUpdate);
    const engine::Ref<ClanRequestController> self(this);
    pendingUpdate = tween::DelayedCall(GetGameObject(), updateDelay, engine::Guarded(self, [this] {
        // -1 means no update is waiting. It is reset first, so a later SetRequests does not cancel
        // a call that has already run.
        pendingUpdate = -1;
        UpdateView();
    }));
}

// Moves the clan info by dx from where it stands, so a shift out must be followed by one back.
// UpdateView keeps that pairing with the moved flag.
void ClanRequestController::Shift(float dx) {
    auto* rect = clanInfoRect.Get();
    if (rect == nullptr) return;
    tween::CancelAll(rect->GetGameObject());
    const engine::Vector2 at = rect->AnchoredPosition();
    tween::MoveAnchored(rect, {at.x + dx, at.y}, moveTime).SetEase(tween::Ease::InOutQuad).BindTo(GetGameObject());
}

// Switches the badge between rest and shifted, with moved recording which one it is in. For a
// moderator, counts 0, 3, 5, 0 shift it out at 3, change just the number at 5 and shift it back at
// the last 0.
void ClanRequestController::UpdateView() {
    auto* text = requestCountText.Get();
    if (!canShowRequests) {
        // A demoted moderator no longer sees the requests: the badge goes back to rest.
        if (moved) {
            Shift(static_cast<float>(buttonHorizontalShift));
            if (auto* background = backgroundImage.Get()) background->SetColor(noRequestsColor);
            if (text != nullptr) text->SetText("");
            if (auto* glare = animationImage.Get()) glare->GetGameObject()->SetActive(false);
            moved = false;
        }
        if (text != nullptr) text->GetGameObject()->SetActive(false);
        return;
    }
    if (!moved && requestsCount > 0) {
        Shift(-static_cast<float>(buttonHorizontalShift));
        if (auto* background = backgroundImage.Get()) background->SetColor(hasRequestsColor);
        if (auto* glare = animationImage.Get()) glare->GetGameObject()->SetActive(true);
        moved = true;
    } else if (moved && requestsCount == 0) {
        Shift(static_cast<float>(buttonHorizontalShift));
        if (auto* background = backgroundImage.Get()) background->SetColor(noRequestsColor);
        if (text != nullptr) text->SetText("");
        if (auto* glare = animationImage.Get()) glare->GetGameObject()->SetActive(false);
        moved = false;
    }
    // The count is written on every update while shifted, so 2 then 5 waiting shows 5.
    if (moved && text != nullptr) text->SetText(std::to_string(requestsCount));
    if (text != nullptr) text->GetGameObject()->SetActive(moved);
}

// The timer starts full, so the first sweep comes one period after the start.
void JoinRequestsGlareController::Start() {
    rectTransform = GetComponent<ui::RectTransform>();
    timer = period;
}

// Counts down by frame time; when the period is over the glare jumps to its start point and slides
// to its end point. The timer restarts from the full period, so the overshoot of the last frame is
// not carried over.
void JoinRequestsGlareController::Update() {
    timer -= static_cast<float>(engine::Time::DeltaTime());
    if (timer > 0) return;
    timer = period;
    auto* rect = rectTransform.Get();
    if (rect == nullptr) return;
    rect->SetAnchoredPosition({from.x, from.y});
    tween::MoveAnchored(rect, {to.x, to.y}, animateTime).BindTo(GetGameObject());
}

void JoinRequestsGlareController::OnDestroy() { tween::CancelAll(GetGameObject()); }

// Hidden until Validate finds that the player is a member of a clan.
void ClanInfoPlate::Awake() { GetGameObject()->SetActive(false); }

void ClanInfoPlate::Inject(ClanCore* coreValue, std::shared_ptr<const PredefinedIconsContainer> clanIcons,
                           const SpritePack* scoreIcon) {
    core = coreValue;
    if (auto* icon = iconController.Get(); icon != nullptr && core != nullptr) icon->Inject(core->SharedState(), std::move(clanIcons));
    if (auto* image = scoreImage.Get()) {
        image->SetSpritePack(scoreIcon);
        // No score icon: no blank square beside the score.
        if (image->image) image->GetGameObject()->SetActive(image->image->GetSprite() != nullptr);
    }
}

// Shows the plate to clan members; a player whose request is pending does not see it. Needs Inject
// to have supplied a core, and does nothing otherwise.
void ClanInfoPlate::Validate() {
    if (disposed || core == nullptr) return;
    const IState& state = core->State();
    const auto& user = state.User();
    auto clan = state.Clan();
    const bool show = state.UserStatus() == UserStatus::InClan && user && ClanRoleUtils::IsClanMember(user->Role);
    GetGameObject()->SetActive(show);
    if (show && clan) UpdateViews(*clan, *user);
}

void ClanInfoPlate::UpdateViews(const Clan& clan, const ClanUser& user) {
    if (disposed) return;
    if (auto* text = nameText.Get()) text->SetText(clan.Title());
    if (auto* text = scoreText.Get()) text->SetText(InvariantNumber::FormatDouble(clan.Score()));
    if (auto* text = placeText.Get()) text->SetText(ValidateHelper::PlaceToString(clan.WorldPlace()));
    if (auto* mark = placeChangeIcon.Get()) mark->GetGameObject()->SetActive(clan.IsRideHigherInTop());
    if (auto* text = playerPlaceText.Get()) {
        const std::string format = ClansLocalization::Get("CLANS_LOCAL_FROM_TOTAL_PLACE", Modificator::DontModify);
        // The place among the members: pending applicants in the list are not ranked with them.
        int place = -1, ahead = 0;
        // The place comes from the order of the user list: it is one more than the number of
        // members listed before the player. For member, applicant, player, ahead is 1 and the
        // place is 2. A player who is not in the list gets -1.
        for (const auto& member : clan.Users()) {
            if (!member) continue;
            if (member->Id == user.Id) {
                place = ahead + 1;
                break;
            }
            if (ClanRoleUtils::IsClanMember(member->Role)) ++ahead;
        }
        text->SetText(FillPlaceholders(format, std::to_string(place), std::to_string(clan.Amount())));
    }
    // The count is passed for every member, but the badge may show it to moderators alone.
    if (auto* badge = clanRequestController.Get()) badge->SetRequests(clan.JoinRequests(), ClanRoleUtils::IsModerator(user.Role));
}

// The profile and the subscription sprites are kept as plain pointers and must outlive this
// object; the icons are shared.
void PlayerInfoController::Inject(LocalPlayerProfile* profileValue, std::shared_ptr<const PredefinedIconsContainer> iconsValue,
                                  const SubscriptionSpritesContainer* subs) {
    profile = profileValue;
    icons = std::move(iconsValue);
    subsIcons = subs;
}

// Draws nothing until a profile and the subscription sprites are injected. No subscription, or one
// without a sprite pack, leaves a null sprite, and the image is then switched off instead of
// showing an empty square.
void PlayerInfoController::UpdateView() {
    if (destroyed || profile == nullptr || subsIcons == nullptr) return;
    if (auto* text = nickname.Get()) text->SetText(profile->Nickname());
    if (auto* icon = profileIcon.Get()) icon->SetIcon(profile->Icon(), icons.get());
    if (auto* image = subscriptionImage.Get()) {
        const auto id = profile->SubscriptionId();
        const SubscriptionSpritePack* pack = id ? (*subsIcons)[*id] : nullptr;
        image->SetSprite(pack != nullptr ? pack->simpleSprite : nullptr);
        image->GetGameObject()->SetActive(image->GetSprite() != nullptr);
    }
}

}  // namespace Clans::UI
