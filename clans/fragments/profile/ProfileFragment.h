/*
 * Two widgets for showing a player: a plate for his clan, and the page around it, which holds the
 * plate in one of its fields. Both get their data from outside through Inject and keep it in
 * private fields, while the public Refs are slots for the child widgets. The plate redraws itself
 * whenever a clan is set on it. The page reports itself as the Player kind of fragment and hands
 * out the profile and user it holds through plain getters.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clans/core/config/IconContainers.h"
#include "clans/core/model/Clan.h"
#include "clans/core/model/ClanUser.h"
#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/widgets/CommonViews.h"
#include "clans/widgets/InputWidgets.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/ui/Controls.h"

class ClanCore;
class NotificationsFeature;

namespace Clans {
class IPlayerProfile;
class ClanFullSettings;
}

namespace Clans::UI {

// The clan plate of the profile page: the player's clan, or a note that he is in none.
class ClanInfo : public engine::Component {
public:
    engine::Ref<engine::GameObject> notInClanContainer;
    engine::Ref<engine::GameObject> inClanContainer;
    engine::Ref<ui::Text> clanNameText;
    engine::Ref<ui::Text> placeText;
    engine::Ref<ui::Text> scoreText;
    engine::Ref<ui::Text> userAmountText;
    engine::Ref<PredefinedIconView> iconView;
    engine::Ref<engine::GameObject> privacyMarker;

    // Only stores the icons and redraws nothing. SetClan runs UpdateView at once, so icons meant
    // for that drawing must be injected before it.
    void Inject(const PredefinedIconsContainer* icons) { clanIcons = icons; }
    // This getter has the same name as the model type and hides it inside the class, which is why
    // the type is spelled Clans::Clan here.
    const std::shared_ptr<Clans::Clan>& Clan() const { return clan; }
    void SetClan(std::shared_ptr<Clans::Clan> value) {
        clan = std::move(value);
        UpdateView();
    }
    void UpdateView();

private:
    const PredefinedIconsContainer* clanIcons = nullptr;
    std::shared_ptr<Clans::Clan> clan;
};

// One player's profile: name, scores, online line, country, time in the game, icon and clan.
class ProfileFragment : public Fragment {
public:
    std::vector<engine::Ref<SpritePackView>> scoreImages;
    engine::Ref<ui::Image> background;
    engine::Ref<ui::Text> nicknameText;
    engine::Ref<ui::Text> scoreText;
    engine::Ref<ui::Text> weeklyScoreText;
    engine::Ref<ui::Text> countryText;
    engine::Ref<ui::Text> inGameText;
    engine::Ref<ui::Text> onlineText;
    engine::Ref<ui::Image> countryImage;
    engine::Ref<PredefinedIconView> iconView;
    engine::Ref<engine::GameObject> countryContainer;
    engine::Ref<engine::GameObject> onlineContainer;
    engine::Ref<ClanInfo> clanInfo;
    engine::Ref<ui::Button> clanButton;
    engine::Ref<SubmitControl> submitControl;

    void Inject(ClanCore* core, const ClanFullSettings* settings, NotificationsFeature* notifications, std::string playerId,
                std::shared_ptr<ClanUser> user, std::shared_ptr<Clans::Clan> clan);

    FragmentKind Kind() const override { return FragmentKind::Player; }
    void OnPageStart() override;
    void OnFocus() override;

    IPlayerProfile* Profile() const { return profile; }
    const std::shared_ptr<ClanUser>& User() const { return user; }

    // The relative-time text of a span in seconds, through the clans' localisation.
    static std::string RelativeTime(int64_t seconds);

private:
    void LoadPlayer();
    void Fill();
    void OpenClan();

    ClanCore* core = nullptr;
    NotificationsFeature* notifications = nullptr;
    const PredefinedIconsContainer* profileIcons = nullptr;
    const CountriesContainer* countries = nullptr;
    std::string playerId;
    std::shared_ptr<ClanUser> user;
    std::shared_ptr<Clans::Clan> clan;
    // Null until a profile has been assigned, so callers of Profile() have to check the result.
    IPlayerProfile* profile = nullptr;
};

}  // namespace Clans::UI
