#pragma once

#include <optional>

#include "framework/core/ClansServices.h"
#include "framework/startup/AppController.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace app {

// --open-clans: opens the clans screen once, the frame after the game's scene has loaded;
// --open-clans-page KIND opens that page on its own instead.
class OpenClansOnLaunch : public engine::Component {
public:
    explicit OpenClansOnLaunch(AppController* controller, std::optional<FragmentKind> page = std::nullopt)
        : controller_(controller), page_(page) {}
    void Update() override;

private:
    engine::Ref<AppController> controller_;
    std::optional<FragmentKind> page_;
    bool sceneSeen_ = false;
};

}  // namespace app
