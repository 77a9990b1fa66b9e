/*
 * Holds an editable copy of a clan's settings that can be changed and compared apart from the
 * Clan. Icons are cloned when copied, because they are held by shared pointers and an edit would
 * otherwise show in the source.
 */
#include "clans/core/model/ClanEdit.h"

namespace Clans {

ClanEdit::ClanEdit(std::string admin) : adminId(std::move(admin)), Icon(Icon::CreateDefaultIcon()) {}

ClanEdit::ClanEdit(std::string admin, const Clan* clan) : ClanEdit(std::move(admin)) {
    if (clan == nullptr) return;
    Title = clan->Title();
    Description = clan->Description();
    // A clan without an icon leaves the default one in place.
    if (clan->Icon()) Icon = clan->Icon()->Clone();
    Country = clan->Country();
    JoinRequirement = clan->JoinRequirement();
    IsPublic = clan->IsPublic();
}

ClanEdit::ClanEdit(const ClanEdit* prototype) : ClanEdit(prototype != nullptr ? prototype->adminId : std::string()) {
    if (prototype == nullptr) return;
    Title = prototype->Title;
    Description = prototype->Description;
    // Here a missing icon is copied as missing, so that the copy equals its prototype.
    Icon = prototype->Icon ? prototype->Icon->Clone() : nullptr;
    Country = prototype->Country;
    JoinRequirement = prototype->JoinRequirement;
    IsPublic = prototype->IsPublic;
}

bool ClanEdit::Equals(const ClanEdit* a, const ClanEdit* b) {
    // Also makes two nulls equal.
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return a->Title == b->Title && a->Description == b->Description && Icon::Equals(a->Icon, b->Icon) &&
           a->Country == b->Country && a->JoinRequirement == b->JoinRequirement && a->IsPublic == b->IsPublic;
}

}  // namespace Clans
