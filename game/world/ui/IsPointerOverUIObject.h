#pragma once

#include <string>
#include <vector>

#include "game/core/drop/PointerOverUI.h"

namespace Korvel::Delvmar {

// The tap test of the game's interface: a UI raycast at the latest pointer position, read
// topmost first. Elements tagged "UnpermeableUI" swallow taps, "PermeableUI" let them through to
// the cave. Without an event system nothing is hit.
class IsPointerOverUIObject {
public:
    IsPointerOverUIObject() = delete;
    static constexpr const char* kUnpermeable = "UnpermeableUI";
    static constexpr const char* kPermeable = "PermeableUI";

    // The first hit tagged either way decides; with no tagged hit, any hit swallows the tap.
    static bool IsPointerOverUIObjectMeth();
    // Raises PlaySound(Tap) once when an unpermeable element is hit.
    static void CheckSoundElement();

    // The same rules over a list of tags, topmost first.
    static bool SwallowsTap(const std::vector<std::string>& hitTags);
    static bool PlaysTapSound(const std::vector<std::string>& hitTags);

    // Installs the one hook instance as the game's pointer-over-interface hook.
    static void Install();
};

}  // namespace Korvel::Delvmar
