/*
 * Decides whether the latest touch belongs to the interface or to the cave. Each query raycasts
 * afresh, reduces the hits to their tags and applies a rule to that list, so no result is kept
 * between calls.
 */
#include "game/world/ui/IsPointerOverUIObject.h"

#include "game/core/events/EventManager.h"
#include "platform/input/Touch.h"
#include "platform/ui/EventSystem.h"

namespace Korvel::Delvmar {

namespace {

std::vector<std::string> HitTags() {
    std::vector<std::string> tags;
    if (ui::EventSystem::Current() == nullptr) return tags;
    for (const auto& hit : ui::EventSystem::RaycastAll(input::Touches::LastPosition())) tags.push_back(hit.tag);
    return tags;
}

class Hook : public IPointerOverUI {
public:
    bool IsPointerOverUIObjectMeth() override { return IsPointerOverUIObject::IsPointerOverUIObjectMeth(); }
    void CheckSoundElement() override { IsPointerOverUIObject::CheckSoundElement(); }
};

}  // namespace

// The walk stops at the first known tag: for "Untagged", "PermeableUI", "UnpermeableUI" this
// returns false, while PlaysTapSound looks past the permeable hit and returns true.
bool IsPointerOverUIObject::SwallowsTap(const std::vector<std::string>& hitTags) {
    for (const auto& tag : hitTags) {
        if (tag == kUnpermeable) return true;
        if (tag == kPermeable) return false;
    }
    return !hitTags.empty();
}

bool IsPointerOverUIObject::PlaysTapSound(const std::vector<std::string>& hitTags) {
    for (const auto& tag : hitTags)
        if (tag == kUnpermeable) return true;
    return false;
}

bool IsPointerOverUIObject::IsPointerOverUIObjectMeth() { return SwallowsTap(HitTags()); }

void IsPointerOverUIObject::CheckSoundElement() {
    if (PlaysTapSound(HitTags())) Managers::EventManager::PlaySoundEvent(SoundType::Tap);
}

void IsPointerOverUIObject::Install() {
    // Static because SetCurrent is given only an address, which must outlive this call.
    static Hook hook;
    PointerOverUI::SetCurrent(&hook);
}

}  // namespace Korvel::Delvmar
