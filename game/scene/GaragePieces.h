#pragma once

#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"

namespace Korvel::Delvmar {

struct PlayPieces;
namespace UI {
class LinesToDetailManager;
}

// Tells the guide lines when a garage part button is pressed and released.
class PartButtonGuide : public engine::Component {
public:
    engine::Ref<UI::LinesToDetailManager> lines;
    std::array<engine::Ref<ui::Selectable>, 4> buttons;  // engine, drill bit, ladles, storage
    void Update() override;

private:
    std::array<bool, 4> down_{};
};

// What PlaceGaragePieces added to the garage window.
struct GaragePieces {
    engine::GameObject* infoAlert = nullptr;  // the first-visit popup, hidden
    UI::LinesToDetailManager* lines = nullptr;
};

// The garage window's first-visit popup (shown by the window's enable hook the first time the
// garage opens in a saved game) and the guide lines from each part's button to its part on the
// drill picture, drawn while the button is held (green, yellow for an advert, gray while out of
// reach). Nothing without a garage window.
GaragePieces PlaceGaragePieces(const PlayPieces& play);

}  // namespace Korvel::Delvmar
