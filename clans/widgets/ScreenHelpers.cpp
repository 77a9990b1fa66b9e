/*
 * Holds small building blocks for screens: one-time localisation of a text, confirmation alerts,
 * an icon picker, and helpers that create labels and sprite buttons. Alert texts are looked up by
 * keys that start with one prefix per alert. The picker's buttons all change the id of one held
 * icon, and Changed then tells the listeners and redraws the image. A label built as localised
 * carries its key as text until LocalizationController swaps it and removes itself.
 */
#include "clans/widgets/ScreenHelpers.h"

#include "clans/core/config/ClansLocalization.h"
#include "framework/core/FeatureStorageUtils.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "foundation/assets/UICache.h"
#include "platform/ui/UiFactory.h"
#include "foundation/core/ColorUtils.h"

namespace Clans::UI {

namespace {

std::string Text(const std::string& key) { return ClansLocalization::Get(key, Modificator::DontModify); }

// CLANS_ALERT_EXIT_CLAN as prefix gives the keys CLANS_ALERT_EXIT_CLAN_T and
// CLANS_ALERT_EXIT_CLAN_ACT. The message comes in already localised, since the kick alert has to
// put a name into it first.
std::shared_ptr<YesNoAlert> Confirmation(AlertType type, const std::string& prefix, std::string message,
                                         Block<> onAccept, Block<> onCancel) {
    return std::make_shared<YesNoAlert>(type, Text(prefix + "_T"), std::move(message), Text(prefix + "_ACT"),
                                        Text("CANCEL"), std::move(onAccept), std::move(onCancel));
}

}  // namespace

// The text already in the component serves as the key. It is translated once, so text set later
// stays as given; without the localization feature the key stays visible.
void LocalizationController::Awake() {
    if (auto* text = GetComponent<ui::Text>()) {
        if (auto* localization = FeatureStorageUtils::Get<LocalizationFeature>()) {
            text->SetText(localization->Get(text->GetText(), modificator));
        }
    }
    engine::Destroy(this);
}

std::shared_ptr<YesNoAlert> AlertsBuilder::CreateLeaveClanAlert(Block<> onAccept, Block<> onCancel) {
    return Confirmation(AlertType::Negative, "CLANS_ALERT_EXIT_CLAN", Text("CLANS_ALERT_EXIT_CLAN_D"),
                        std::move(onAccept), std::move(onCancel));
}

std::shared_ptr<YesNoAlert> AlertsBuilder::CreateDestroyClanAlert(Block<> onAccept, Block<> onCancel) {
    return Confirmation(AlertType::Destructive, "CLANS_ALERT_DES_CLAN", Text("CLANS_ALERT_DES_CLAN_D"),
                        std::move(onAccept), std::move(onCancel));
}

std::shared_ptr<YesNoAlert> AlertsBuilder::CreateKickUserAlert(const std::string& userName, Block<> onAccept,
                                                               Block<> onCancel) {
    std::string message = Text("CLANS_ALERT_KICK_USER_D");
    // 3 is the length of "{0}". Only the first one is replaced, and a text without it is used as
    // it is.
    if (auto at = message.find("{0}"); at != std::string::npos) message.replace(at, 3, userName);
    return Confirmation(AlertType::Negative, "CLANS_ALERT_KICK_USER", std::move(message), std::move(onAccept),
                        std::move(onCancel));
}

void IconEditController::Start() {
    const engine::Ref<IconEditController> self(this);
    if (auto* button = previousButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { SelectPrevious(); }));
    if (auto* button = nextButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { SelectNext(); }));
    if (auto* button = randomButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { SelectRandom(); }));
    // An icon given through SetIcon before Start is kept.
    if (!icon) SelectRandom();
}

void IconEditController::EnsureIcon() {
    if (!icon) icon = std::make_shared<PredefinedIcon>(0);
}

// Listeners run before the image is redrawn, and also when there is no image or container to
// redraw with.
void IconEditController::Changed() {
    onIconChange.Invoke();
    auto* image = iconImage.Get();
    if (image != nullptr && iconsContainer && icon) image->SetSprite(iconsContainer->GetIconByIndexOrDefault(icon->Id()).BigIcon());
}

// Without icons the picker has nothing to move through: it keeps what it holds.
void IconEditController::SelectNext() {
    EnsureIcon();
    if (Count() <= 0) return;
    icon->SetId((icon->Id() + 1) % Count());
    Changed();
}

void IconEditController::SelectPrevious() {
    EnsureIcon();
    if (Count() <= 0) return;
    // Count() is added so that the left side of the modulo can't be -1: with 5 icons, 0 becomes (0
    // + 5 - 1) % 5 = 4.
    icon->SetId((icon->Id() + Count() - 1) % Count());
    Changed();
}

void IconEditController::SelectRandom() {
    EnsureIcon();
    if (Count() <= 0) return;
    // Three draws look for an icon other than the current one. If all of them hit it again,
    // SelectNext moves on by one, which gives a different icon whenever there are at least two.
    for (int draw = 0; draw < 3; ++draw) {
        const int index = engine::Random::Range(0, Count());
        if (index != icon->Id()) {
            icon->SetId(index);
            Changed();
            return;
        }
    }
    SelectNext();
}

void IconEditController::SetIcon(const std::shared_ptr<Icon>& inIcon) {
    // Null or another kind of icon leaves the pick unchanged. The cast shares ownership with the
    // caller, so later picks change the id on the caller's own object.
    auto predefined = std::dynamic_pointer_cast<PredefinedIcon>(inIcon);
    if (!predefined) return;
    icon = std::move(predefined);
    Changed();
}

}  // namespace Clans::UI

namespace Clans::UI::WidgetTemplates {

ui::SpritePtr CoreSprite(const std::string& name) {
    auto atlas = Korvel::GameCore::Graphic::UICache::Instance().TakeAtlas("core");
    return atlas ? (*atlas)[name] : nullptr;
}

ui::Text* BuildLabel(ui::RectTransform* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                     engine::Vector2 at, int fontSize, bool localised) {
    auto* rect = ui::CreateRect(name, parent, size, at);
    auto* label = rect->GetGameObject()->AddComponent<ui::Text>();
    label->fontSize = fontSize;
    label->alignment = ui::TextAnchor::MiddleCenter;
    // Touches pass through the label to what lies under it.
    label->raycastTarget = false;
    label->SetText(text);
    label->SetColor(ColorUtils::FromHex(0x382E28FFu));
    // Added after SetText, because its Awake reads the text as the key.
    if (localised) rect->GetGameObject()->AddComponent<LocalizationController>();
    return label;
}

ui::Button* BuildSpriteButton(ui::RectTransform* parent, const std::string& name, const std::string& sprite,
                              engine::Vector2 size, engine::Vector2 at, engine::Color color) {
    auto* rect = ui::CreateRect(name, parent, size, at);
    ui::Image* image = ui::AddImage(rect, color);
    if (!sprite.empty()) image->SetSprite(CoreSprite(sprite));
    return ui::AddButton(rect);
}

}  // namespace Clans::UI::WidgetTemplates
