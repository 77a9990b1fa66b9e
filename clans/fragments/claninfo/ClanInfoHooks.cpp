/*
 * Opens the clan info and join-requests pages: each method creates the page from the config,
 * injects its dependencies and then adds it as a fragment.
 */
#include "clans/core/ClanCore.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/fragments/claninfo/ClanInfoFragment.h"
#include "clans/fragments/joinrequests/ClanJoinRequestsFragment.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/notifications/NotificationsFeature.h"

namespace Clans::UI {

void FragmentsController::ShowClanInfo(std::shared_ptr<Clans::Clan> clan) {
    auto* config = Config();
    // A missing config and a failed creation both end as a null page, and nothing is opened.
    Fragment* page = config != nullptr ? CreatePage(config->fragments.ClanInfo()) : nullptr;
    if (page == nullptr) return;
    if (auto* info = dynamic_cast<ClanInfoFragment*>(page)) {
        // Inject runs before AddFragment, so the page has its data when it is added. The icon
        // containers go in as raw pointers into config and settings, which must outlive the page's
        // use of them; the score pack may be null.
        info->Inject(core, settings, FeatureStorageUtils::Get<NotificationsFeature>(), FeatureStorageUtils::Get<AlertsFeature>(),
                     contextController, this, std::move(clan), &config->profileIcons,
                     settings->scoreIconPack ? &*settings->scoreIconPack : nullptr);
    }
    AddFragment(page);
}

void FragmentsController::ShowClanJoinRequests() {
    auto* config = Config();
    Fragment* page = config != nullptr ? CreatePage(config->fragments.ClanJoinRequests()) : nullptr;
    if (page == nullptr) return;
    if (auto* requests = dynamic_cast<ClanJoinRequestsFragment*>(page)) {
        requests->Inject(core, &config->profileIcons, settings->scoreIconPack ? &*settings->scoreIconPack : nullptr,
                         FeatureStorageUtils::Get<NotificationsFeature>());
    }
    AddFragment(page);
}

}  // namespace Clans::UI
