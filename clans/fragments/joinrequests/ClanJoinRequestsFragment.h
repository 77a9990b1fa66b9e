/*
 * Declares the page of clan applications, its row component and the function that builds a row.
 * The page owns the list of applicants, and each row shares ownership of its own user, so a row
 * stays usable when the list is replaced. Services, icons and profiles are borrowed. A row must be
 * injected before Start, and after OnDestroy it counts as disposed and accepts no more answers.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clans/core/config/IconContainers.h"
#include "clans/core/model/ClanUser.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/widgets/CommonViews.h"
#include "foundation/ui/ButtonLoaderAnimator.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

class ClanCore;
class NotificationsFeature;

namespace Clans::UI {

// One application: accept or decline, then the result for good (or back after a failure).
class JoinRequestCell : public engine::Component {
public:
    // Pause between a successful reply and Complete, on top of the time the request itself took.
    static constexpr float completeDelay = 1.0f;
    // Shared by both fades in ShowResult, so buttons and result change over in step.
    static constexpr float fadeTime = 0.4f;

    engine::Ref<ui::Text> nameText;
    engine::Ref<ui::Text> scoreText;
    engine::Ref<ui::Text> weeklyScoreText;
    engine::Ref<ui::Text> onlineDateText;
    engine::Ref<PredefinedIconView> playerIcon;
    engine::Ref<SpritePackView> scoreImage;
    engine::Ref<ui::Button> profileButton;
    engine::Ref<ui::Button> acceptButton;
    engine::Ref<ui::Button> declineButton;
    // The loaders also serve as state: Failed asks them which answer was under way.
    engine::Ref<Korvel::UI::ButtonLoaderAnimator> acceptLoader;
    engine::Ref<Korvel::UI::ButtonLoaderAnimator> declineLoader;
    engine::Ref<engine::GameObject> acceptedIcon;
    engine::Ref<engine::GameObject> declinedIcon;
    engine::Ref<ui::CanvasGroup> buttonsGroup;
    engine::Ref<ui::CanvasGroup> completeGroup;

    void Inject(FragmentsController* fragmentsController, ClanCore* core, NotificationsFeature* notifications,
                std::shared_ptr<ClanUser> user, IPlayerProfile* profile, const PredefinedIconsContainer* userIcons,
                const SpritePack* scorePack);
    // Refers to the row's own pointer; copy it to keep the user beyond the row's life.
    const std::shared_ptr<ClanUser>& User() const { return user; }
    bool Disposed() const { return disposed; }
    ui::RectTransform* RectTransform();

    void Start() override;
    void OnDestroy() override;

    // Public calls take the same path as the buttons, including the checks at the top of Answer.
    void Accept() { Answer(true); }
    void Decline() { Answer(false); }

private:
    void Answer(bool accept);
    void Complete(bool accepted);
    void ShowResult();
    void Failed(bool accept, int64_t code, const std::string& message);
    void Reset();

    // A Ref, unlike the raw pointers below, so a click can find out that the controller is gone.
    engine::Ref<FragmentsController> fragmentsController;
    ClanCore* core = nullptr;
    NotificationsFeature* notifications = nullptr;
    const PredefinedIconsContainer* userIcons = nullptr;
    std::shared_ptr<ClanUser> user;
    // Not owned; it comes from the profile cache and must stay valid while Start reads it. Null
    // makes Start hide the row.
    IPlayerProfile* profile = nullptr;
    bool disposed = false;
    engine::Ref<ui::RectTransform> rectTransform;
};

// Applications to the player's clan, for moderators and the administrator.
class ClanJoinRequestsFragment : public Fragment {
public:
    // Template copied for each applicant; without it no rows are made.
    engine::Ref<JoinRequestCell> cellPrefab;
    engine::Ref<ui::Image> background;
    engine::Ref<ui::Text> title;

    ClanCore* core = nullptr;
    NotificationsFeature* notifications = nullptr;
    const PredefinedIconsContainer* profileIcons = nullptr;
    const SpritePack* scorePack = nullptr;

    void Inject(ClanCore* coreValue, const PredefinedIconsContainer* icons, const SpritePack* score,
                NotificationsFeature* notificationsValue);
    FragmentKind Kind() const override { return FragmentKind::ClanJoinRequests; }
    void OnPageStart() override;
    // Serves both the first load and the repeat offered after an error.
    void LoadPage();

    const std::vector<std::shared_ptr<ClanUser>>& Users() const { return users; }
    std::vector<JoinRequestCell*> Rows() const;

private:
    // Filled by the first reply, before the profiles arrive, so it can hold applicants while there
    // are no rows. Entries may be null.
    std::vector<std::shared_ptr<ClanUser>> users;
};

// The shared part of the clan page's landscape list and this page: one row per applicant.
JoinRequestCell* AddJoinRequestRow(JoinRequestCell* cellPrefab, ui::RectTransform* content,
                                   FragmentsController* fragmentsController, ClanCore* core,
                                   NotificationsFeature* notifications, const std::shared_ptr<ClanUser>& user,
                                   const PredefinedIconsContainer* icons, const SpritePack* scorePack);

}  // namespace Clans::UI
