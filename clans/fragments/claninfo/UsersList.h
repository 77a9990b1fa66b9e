/*
 * Declares a ranked member list, its rows and the marks that stand in for the user's own row when
 * it is scrolled out of view. The list owns the order and the set of rows, while a row holds one
 * member and draws it from the data it was last given. Rows keep a reference back to the list,
 * through which they reach the clock and report clicks. Icon containers and profiles are plain
 * borrowed pointers, so their owners must outlive the views.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clans/core/config/IconContainers.h"
#include "clans/core/model/ClanUser.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/widgets/CommonViews.h"
#include "clans/widgets/InputWidgets.h"
#include "foundation/assets/Atlas.h"
#include "foundation/core/ColorUtils.h"
#include "foundation/core/DateUtils.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/engine/Component.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ScreenPlane.h"
#include "platform/ui/ScrollRect.h"

class ClanCore;

namespace Clans::UI {

class ClanInfoFragment;
class UsersListController;

// Texts a member row and a join-request row share.
struct MemberTexts {
    // Shown only for a weekly score other than 0 of a player seen within the last 7 days.
    static std::optional<std::string> WeeklyScore(double weeklyScore, int64_t onlineSpan);
    // The message carries a key and a count, and the wording comes from the localisation table.
    static std::string Relative(const TimedMessage& message);
    static std::string Name(const IPlayerProfile* profile, const std::string& playerId);
};

// The contents of an edge mark: the player's name, place and icon.
class UserMarkController : public engine::Component {
public:
    engine::Ref<ui::Text> nameText;
    engine::Ref<ui::Text> placeText;
    engine::Ref<PredefinedIconView> userIcon;

    // Call before SetUser, which hands this container to the icon view.
    void Inject(const PredefinedIconsContainer* value) { icons = value; }
    void SetUser(IPlayerProfile* profile, int place);

private:
    const PredefinedIconsContainer* icons = nullptr;
};

// One member row.
class UserCellController : public engine::Component, public ui::IPointerClickHandler {
public:
    // Duration of one slide of the own mark, in or out.
    static constexpr float markTime = 0.2f;

    engine::Ref<ui::Text> nameText;
    // One image serves both roles: its colour tells them apart, and it is hidden for other
    // members.
    engine::Ref<ui::Image> moderatolUnderline;
    engine::Ref<SpritePackView> scoreImage;
    engine::Ref<ui::Text> placeText;
    engine::Ref<ui::Text> scoreText;
    engine::Ref<ui::Text> weeklyScoreText;
    engine::Ref<ui::Text> onlineDateText;
    engine::Ref<ui::Text> joinDateText;
    engine::Ref<PredefinedIconView> iconView;
    // Active on the current user's row alone; playerMark is the part that slides.
    engine::Ref<engine::GameObject> playerMarkContainer;
    engine::Ref<ui::RectTransform> playerMark;
    engine::Ref<ui::Image> roleMark;
    // Sprite names looked up in the atlas taken in Awake. An empty name means no role mark.
    std::string roleAdminSpriteName;
    std::string roleModeratorSpriteName;
    engine::Ref<engine::GameObject> subscriptionContainer;
    engine::Ref<ui::Image> subscriptionIcon;
    engine::Color adminUnderlineColor = ColorUtils::FromHex(0xEBD677FFu);
    engine::Color moderatorUnderlineColor = ColorUtils::FromHex(0xE9BD88FFu);

    void Inject(UsersListController* listController, const PredefinedIconsContainer* profileIcons,
                const SpritePack* scorePack, const SubscriptionSpritesContainer* subsSprites, float xSizeScrollRect);
    // Shares ownership of the user but not of the profile, which may be null.
    void SetData(std::shared_ptr<ClanUser> user, int place, bool isPlayer, IPlayerProfile* profile);
    void UpdateView();
    void ShowPlayerMark();
    void HidePlayerMark() { HidePlayerMark(false); }
    // With force the mark jumps to its hidden place, otherwise it slides there. On rows of other
    // members this does nothing.
    void HidePlayerMark(bool force);

    const std::shared_ptr<ClanUser>& User() const { return user; }
    IPlayerProfile* Profile() const { return profile; }
    bool IsPlayer() const { return isPlayer; }
    int Place() const { return place; }
    ui::RectTransform* RectTransform();

    void Awake() override;
    void OnDestroy() override;
    void OnPointerClick(ui::PointerEventData& eventData) override;

private:
    std::shared_ptr<Korvel::Dodevirur::Atlas> atlas;
    engine::Ref<UsersListController> listController;
    const PredefinedIconsContainer* profileIcons = nullptr;
    const SubscriptionSpritesContainer* subsSprites = nullptr;
    bool isPlayer = false;
    int place = 0;
    engine::Ref<ui::RectTransform> rectTransform;
    std::shared_ptr<ClanUser> user;
    // Points into the profile cache and is read again by UpdateView, so it must stay valid until
    // the next SetData.
    IPlayerProfile* profile = nullptr;
};

// The member list of the clan page: members by role and score, the own row's edge marks.
class UsersListController : public engine::Component {
public:
    engine::Ref<ui::ScrollRect> scroll;
    engine::Ref<UserCellController> cellPrefab;
    engine::Ref<EdgeAnchoredMark> userTopMark;
    engine::Ref<EdgeAnchoredMark> userBottomMark;
    std::vector<engine::Ref<UserMarkController>> markControllers;

    void Inject(ClanCore* core, const PredefinedIconsContainer* profileIcons, const SpritePack* scoreIcon,
                const SubscriptionSpritesContainer* subsSprites, ClanInfoFragment* fragment);
    // Copies the shared pointers, so the caller's vector need not live on. Null empties the list.
    void SetUsers(const std::vector<std::shared_ptr<ClanUser>>* value);
    // Works from the users already held, so it can be called again by itself to pick up profiles
    // that reached the cache later.
    void UpdateViews();
    void CheckMarkForShow();
    // Slides the own row's mark out; the next UpdateViews slides it back in.
    void LostFocus();
    void OnItemSelected(UserCellController* cell, engine::Vector2 position, const ui::ScreenToWorld& camera);
    // Negative when x goes first: the higher role, then the higher score.
    static int SortUsers(const ClanUser& x, const ClanUser& y);

    const std::vector<std::shared_ptr<ClanUser>>& Users() const { return users; }
    const std::vector<engine::Ref<UserCellController>>& Items() const { return items; }
    // Null while the current user has no row in the list.
    UserCellController* UserItem() const { return userItem.Get(); }
    ClanCore* Core() const { return core; }

    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine CheckAtEndOfFrame();

    ClanCore* core = nullptr;
    const PredefinedIconsContainer* profileIcons = nullptr;
    const SpritePack* scoreIcon = nullptr;
    const SubscriptionSpritesContainer* subsSprites = nullptr;
    engine::Ref<ClanInfoFragment> fragment;
    engine::Ref<UserCellController> userItem;
    // Runs parallel to users by index. It can be shorter if rows could not be created, and an
    // entry can be empty if its row was destroyed.
    std::vector<engine::Ref<UserCellController>> items;
    std::vector<std::shared_ptr<ClanUser>> users;
    uint64_t scrollToken = 0;
};

}  // namespace Clans::UI
