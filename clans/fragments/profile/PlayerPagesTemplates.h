#pragma once

#include "clans/core/config/ClansConfiguration.h"
#include "clans/fragments/invites/InvitesFragment.h"
#include "clans/fragments/profile/ProfileEditFragment.h"
#include "clans/fragments/profile/ProfileFragment.h"
#include "clans/fragments/support/SupportFragment.h"

// The templates of the player's own pages (profile, profile editor, invites, support), built in
// code under an inactive holder; sprites from the "core" atlas when they run.
namespace Clans::UI::PlayerPagesTemplates {

ProfileFragment* BuildProfilePage(engine::GameObject* parent = nullptr);
ProfileEditFragment* BuildProfileEditPage(engine::GameObject* parent = nullptr);
InvitesFragment* BuildInvitesPage(engine::GameObject* parent = nullptr);
SupportFragment* BuildSupportPage(engine::GameObject* parent = nullptr);

// Sets the four page templates of the configuration that are still empty.
void Fill(ClansConfiguration& configuration);

}  // namespace Clans::UI::PlayerPagesTemplates
