#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bundles/Assets.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Dodevirur {

class Atlas {
public:
    virtual ~Atlas() = default;
    // The sprite of that name, or null.
    virtual ui::SpritePtr operator[](const std::string& name) const = 0;
};

class EditableAtlas : public Atlas {
public:
    ui::SpritePtr operator[](const std::string& name) const override;
    // Stored under its own name, replacing; a null sprite is ignored.
    void AddSprite(ui::SpritePtr sprite);
    // Every loaded sprite among `assets` is added; other assets are skipped.
    void AddSprites(const std::vector<std::shared_ptr<bundles::Object>>& assets);
    size_t Count() const { return sprites.size(); }

private:
    std::map<std::string, ui::SpritePtr> sprites;
};

}  // namespace Korvel::Dodevirur
