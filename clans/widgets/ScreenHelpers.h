#pragma once

#include <memory>
#include <string>

#include "clans/core/config/IconContainers.h"
#include "clans/core/model/Icon.h"
#include "foundation/core/Delegates.h"
#include "framework/alerts/Alert.h"
#include "framework/localization/LocalizationFeature.h"
#include "platform/engine/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Event.h"
#include "platform/ui/Graphics.h"

namespace Clans::UI {

// Replaces the text on its object by its localised form when created, then removes itself.
class LocalizationController : public engine::Component {
public:
    Modificator modificator = Modificator::DontModify;

    void Awake() override;
};

// The yes-no confirmations of the clans screens; the caller queues them.
struct AlertsBuilder {
    static std::shared_ptr<YesNoAlert> CreateLeaveClanAlert(Block<> onAccept, Block<> onCancel);
    static std::shared_ptr<YesNoAlert> CreateDestroyClanAlert(Block<> onAccept, Block<> onCancel);
    // The message's first placeholder "{0}" becomes the name, as written (no format parsing).
    static std::shared_ptr<YesNoAlert> CreateKickUserAlert(const std::string& userName, Block<> onAccept,
                                                           Block<> onCancel);
};

// The predefined-icon picker: previous, next and random over one icon image.
class IconEditController : public engine::Component {
public:
    engine::Ref<ui::Button> previousButton;
    engine::Ref<ui::Button> nextButton;
    engine::Ref<ui::Button> randomButton;
    engine::Ref<ui::Image> iconImage;

    void Inject(std::shared_ptr<const PredefinedIconsContainer> container) { iconsContainer = std::move(container); }
    // Only a predefined icon is taken (the object itself).
    void SetIcon(const std::shared_ptr<Icon>& inIcon);
    void SelectPrevious();
    void SelectNext();
    void SelectRandom();
    std::shared_ptr<Icon> GetIcon() const { return icon; }
    ui::Event<>& OnIconChange() { return onIconChange; }

    void Start() override;

private:
    int Count() const { return iconsContainer ? iconsContainer->Count() : 0; }
    void EnsureIcon();
    void Changed();

    std::shared_ptr<const PredefinedIconsContainer> iconsContainer;
    std::shared_ptr<PredefinedIcon> icon;
    ui::Event<> onIconChange;
};

}  // namespace Clans::UI

// Small pieces the screen templates are made of (sprites from the "core" atlas).
namespace Clans::UI::WidgetTemplates {

ui::SpritePtr CoreSprite(const std::string& name);
// A centred, non-clickable label; a localised one shows its key's text in each copy.
ui::Text* BuildLabel(ui::RectTransform* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                     engine::Vector2 at, int fontSize, bool localised);
// A button drawn by one sprite (tinted), or by a plain colour when the sprite is empty.
ui::Button* BuildSpriteButton(ui::RectTransform* parent, const std::string& name, const std::string& sprite,
                              engine::Vector2 size, engine::Vector2 at, engine::Color color = engine::Color::White());

}  // namespace Clans::UI::WidgetTemplates
