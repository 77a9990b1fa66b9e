#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphics.h"

namespace Korvel::GameCore::Graphic {

// Gives the image beside it the named sprite of its key's atlas once that atlas exists.
class ImageScaler : public engine::Component {
public:
    std::string key;
    std::string spriteName;

    void Start() override;
    ui::Image* GetImage();

private:
    engine::Ref<ui::Image> image;
};

// Writes its key into the ImageScaler beside it when created, then removes itself.
class ScalerKey : public engine::Component {
public:
    virtual std::string Key() const = 0;
    void Awake() override;
};

class CoreScalerKey : public ScalerKey {
public:
    std::string Key() const override { return "core"; }
};

class KorvelImage : public engine::Component {
public:
    std::string folderName;
    std::string spriteName;
    ui::SpritePtr sprite;
    ui::Image* Image();

private:
    engine::Ref<ui::Image> image;
};

}  // namespace Korvel::GameCore::Graphic
