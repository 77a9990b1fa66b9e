#pragma once

#include <memory>
#include <string>

#include "clans/core/model/Clan.h"
#include "clans/core/model/Icon.h"

namespace Clans {

// The settings of a clan being created or edited.
class ClanEdit {
public:
    std::string adminId;  // who creates or edits
    std::string Title;
    std::string Description;
    std::shared_ptr<Clans::Icon> Icon;
    std::string Country;
    double JoinRequirement = 0;
    bool IsPublic = true;

    explicit ClanEdit(std::string admin);
    // Starts from the clan's settings (a clone of its icon) when a clan is given.
    ClanEdit(std::string admin, const Clan* clan);
    // A copy with a clone of the icon.
    explicit ClanEdit(const ClanEdit* prototype);

    std::shared_ptr<ClanEdit> Clone() const { return std::make_shared<ClanEdit>(this); }
    // Whether anything a player can change differs (the admin id is not compared).
    static bool Equals(const ClanEdit* a, const ClanEdit* b);
};

}  // namespace Clans
