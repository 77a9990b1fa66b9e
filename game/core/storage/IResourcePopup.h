#pragma once

#include <string>

#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// The popup that announces a newly studied resource with its icon and name.
class IResourcePopup {
public:
    virtual ~IResourcePopup() = default;
    virtual void ShowResAlert(const ui::SpritePtr& resSprite, const std::string& name) = 0;
};

}  // namespace Korvel::Delvmar
