#pragma once

#include "framework/startup/AppController.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace app {

// --open-clans: opens the clans screen once, the frame after the game's scene has loaded.
class OpenClansOnLaunch : public engine::Component {
public:
    explicit OpenClansOnLaunch(AppController* controller) : controller_(controller) {}
    void Update() override;

private:
    engine::Ref<AppController> controller_;
    bool sceneSeen_ = false;
};

}  // namespace app
