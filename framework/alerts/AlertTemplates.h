#pragma once

#include <string>

#include "framework/alerts/CoreAlertsParams.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

// Alert view templates built in code. Templates live, inactive, under one hidden holder kept
// across scene loads; the service copies them under its root.
namespace AlertTemplates {

// Dresses the image beside it in a sprite of the "core" atlas, sliced, in `color`, when its view
// starts and the atlas has the sprite; otherwise the image keeps its plain colour. A sprite the
// view gave the image first stays, shown sliced in `color`.
class CoreSkin : public engine::Component {
public:
    std::string spriteName;
    engine::Color color{1, 1, 1, 1};
    bool recolour = true;  // false: the view's own colour stays (the view data colours it)
    void Start() override;
};
ui::Image* Skin(ui::Image* image, const std::string& spriteName, bool recolour = true);

// The hidden holder "~~AlertTemplates" (made on first use).
engine::GameObject* Holder();

// Pieces shared by the templates.
ui::RectTransform* FullScreen(const std::string& name, engine::GameObject* parent);
ui::Text* Label(ui::RectTransform* parent, const std::string& name, engine::Vector2 size, engine::Vector2 at,
                int fontSize, ui::TextAnchor alignment = ui::TextAnchor::MiddleCenter);
// A button with an image and a centred caption.
ui::Button* TextButton(ui::RectTransform* parent, const std::string& name, engine::Vector2 size, engine::Vector2 at,
                       ui::Text** caption);
// The fixed text of a template's label: the localisation key its copies show.
ui::Text* WithKey(ui::Text* label, const std::string& key);
// A button whose caption shows the key's text.
ui::Button* KeyButton(ui::RectTransform* parent, const std::string& name, engine::Vector2 size, engine::Vector2 at,
                      const std::string& key);

engine::GameObject* BuildYesNo(engine::GameObject* holder);
engine::GameObject* BuildError(engine::GameObject* holder);
engine::GameObject* BuildAward(engine::GameObject* holder);

// Fills the confirmation, error and award templates that are not set yet.
void BuildGeneral(CoreAlertsParams& params);

}  // namespace AlertTemplates
