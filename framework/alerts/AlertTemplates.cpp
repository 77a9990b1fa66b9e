/*
 * Builds the confirmation, error and award templates from UI objects and points each controller's
 * fields at the pieces. BuildGeneral is the entry: it gets the inactive holder and fills the empty
 * slots in the params. Images start in a plain colour with a CoreSkin beside them, which looks up
 * the atlas sprite later, when the component starts, so building needs no loaded atlas.
 */
#include "framework/alerts/AlertTemplates.h"

#include "foundation/assets/UICache.h"
#include "foundation/core/ColorUtils.h"
#include "framework/alerts/AlertViews.h"
#include "framework/localization/LocalizedText.h"
#include "platform/ui/UiFactory.h"

namespace AlertTemplates {

namespace {
// The same value as the default alertBackColor of YesNoAlertController. BuildYesNo also writes it
// to the view, so the fade-in ends on the colour the template was given.
const engine::Color kDim = ColorUtils::FromHex(0x232C3D80u);
const engine::Color kPanel = ColorUtils::FromHex(0xFFFFFFFFu);
const engine::Color kInk = ColorUtils::FromHex(0x232C3DFFu);
const engine::Color kAccent = ColorUtils::FromHex(0x2196EFFFu);

ui::RectTransform* Panel(ui::RectTransform* parent, engine::Vector2 size) {
    auto* panel = ui::CreateRect("Panel", parent, size);
    Skin(ui::AddImage(panel, kPanel), "alert_bg");
    return panel;
}
}  // namespace

void CoreSkin::Start() {
    auto* image = GetComponent<ui::Image>();
    if (image == nullptr) return;
    // A sprite the view chose itself stays; it is shown in its own colours.
    if (!image->GetSprite()) {
        auto atlas = Korvel::GameCore::Graphic::UICache::Instance().TakeAtlas("core");
        ui::SpritePtr sprite = atlas && !spriteName.empty() ? (*atlas)[spriteName] : nullptr;
        // Leaves before the type and colour are touched. Without the atlas or the sprite the plain
        // colour stays, and the clear cancel button, whose sprite name is emptied, stays clear.
        if (!sprite) return;
        image->SetSprite(std::move(sprite));
    }
    image->type = ui::Image::Type::Sliced;
    // The default white replaces the plain fill colour, which would otherwise tint the sprite. The
    // confirmation background opts out because UpdateView colours it from the view data.
    if (recolour) image->SetColor(color);
}

// Only attaches the component; the sprite is set in CoreSkin::Start. Returns the image it was
// given so that calls can be nested. The image must not be null.
ui::Image* Skin(ui::Image* image, const std::string& spriteName, bool recolour) {
    auto* skin = image->GetGameObject()->AddComponent<CoreSkin>();
    skin->spriteName = spriteName;
    skin->recolour = recolour;
    return image;
}

engine::GameObject* Holder() {
    static engine::Ref<engine::GameObject> holder;
    // The ref turns empty if the holder is destroyed, and a new one is then made.
    if (!holder) {
        auto* go = engine::GameObject::Create("~~AlertTemplates");
        // Switched off before a template is put under it, so templates are not drawn and take no
        // input.
        go->SetActive(false);
        engine::DontDestroyOnLoad(go);
        holder = go;
    }
    return holder.Get();
}

ui::RectTransform* FullScreen(const std::string& name, engine::GameObject* parent) {
    auto* rect = ui::CreateRect(name, parent);
    ui::Stretch(rect);
    return rect;
}

ui::Text* Label(ui::RectTransform* parent, const std::string& name, engine::Vector2 size, engine::Vector2 at,
                int fontSize, ui::TextAnchor alignment) {
    auto* rect = ui::CreateRect(name, parent, size, at);
    auto* text = rect->GetGameObject()->AddComponent<ui::Text>();
    text->fontSize = fontSize;
    text->alignment = alignment;
    // Text takes no pointer hits, so a caption does not cover the button image it lies on.
    text->raycastTarget = false;
    text->SetColor(kInk);
    return text;
}

ui::Button* TextButton(ui::RectTransform* parent, const std::string& name, engine::Vector2 size, engine::Vector2 at,
                       ui::Text** caption) {
    auto* rect = ui::CreateRect(name, parent, size, at);
    Skin(ui::AddImage(rect, kAccent), "alert_btn_positive");
    auto* button = ui::AddButton(rect);
    auto* text = Label(rect, "Text", size, {0, 0}, 36);
    text->SetColor(engine::Color::White());
    // The caption is handed out for controllers that set its text per alert; callers that don't
    // need it may pass null.
    if (caption != nullptr) *caption = text;
    return button;
}

ui::Text* WithKey(ui::Text* label, const std::string& key) {
    label->GetGameObject()->AddComponent<LocalizedText>()->key = key;
    return label;
}

ui::Button* KeyButton(ui::RectTransform* parent, const std::string& name, engine::Vector2 size, engine::Vector2 at,
                      const std::string& key) {
    ui::Text* caption = nullptr;
    auto* button = TextButton(parent, name, size, at, &caption);
    WithKey(caption, key);
    return button;
}

// Every field set here is one that the controller's copy constructor carries over. A new view
// field has to be added in both places, or copies will lack it.
engine::GameObject* BuildYesNo(engine::GameObject* holder) {
    auto* root = FullScreen("YesNoAlert", holder);
    auto* back = FullScreen("Back", root->GetGameObject());
    auto* backImage = ui::AddImage(back, kDim);
    // The panel rests on the bottom edge and slides in from below.
    auto* content = ui::CreateRect("Content", root, {0, 640});
    // Anchored along the whole bottom edge with the pivot at the bottom centre, so y = 0 is fully
    // shown and y = -640 puts the panel's top on the screen's bottom edge. ProcessShow and
    // ProcessHide slide between these two positions and rely on this layout.
    content->SetAnchors({0, 0}, {1, 0});
    content->SetPivot({0.5f, 0});
    // With anchors stretched sideways, a width delta of 0 means the full parent width; the height
    // stays 640.
    content->SetSizeDelta({0, 640});
    content->SetAnchoredPosition({0, -640});
    auto* background = Skin(ui::AddImage(content, kPanel), "alert_bg", /*recolour=*/false);
    auto* view = root->GetGameObject()->AddComponent<YesNoAlertController>();
    view->alertBack = backImage;
    view->alertBackColor = kDim;
    view->content = content;
    view->background = background;
    // With centred pivots the bands don't overlap: header 195 to 285, message -30 to 190, OK -155
    // to -45, cancel -275 to -185, inside the panel's half height of 320.
    view->header = Label(content, "Header", {960, 90}, {0, 240}, 44);
    view->message = Label(content, "Message", {960, 220}, {0, 80}, 34);
    ui::Text* okText = nullptr;
    ui::Text* cancelText = nullptr;
    view->okButton = TextButton(content, "OkButton", {900, 110}, {0, -100}, &okText);
    view->okButtonImage = view->okButton->GetComponent<ui::Image>();
    view->cancelButton = TextButton(content, "CancelButton", {900, 90}, {0, -230}, &cancelText);
    // The colour and the sprite name go together: with a name left in place, CoreSkin would set
    // the sprite and turn the image white.
    view->cancelButton->GetComponent<ui::Image>()->SetColor(engine::Color::Clear());
    view->cancelButton->GetComponent<CoreSkin>()->spriteName.clear();  // a bare caption
    view->okButtonText = okText;
    view->cancelButtonText = cancelText;
    return root->GetGameObject();
}

engine::GameObject* BuildError(engine::GameObject* holder) {
    auto* root = FullScreen("ErrorAlert", holder);
    // The group sits on the root, so one alpha fades the dimmed back and the panel together.
    auto* group = root->GetGameObject()->AddComponent<ui::CanvasGroup>();
    ui::AddImage(FullScreen("Back", root->GetGameObject()), kDim);
    auto* panel = Panel(root, {900, 700});
    auto* view = root->GetGameObject()->AddComponent<ErrorAlertController>();
    view->canvasGroup = group;
    view->headerText = Label(panel, "Header", {820, 90}, {0, 260}, 44);
    view->descriptionText = Label(panel, "Description", {820, 360}, {0, 30}, 32);
    ui::Text* caption = nullptr;
    view->acceptButton = TextButton(panel, "AcceptButton", {700, 110}, {0, -260}, &caption);
    view->acceptButtonText = caption;
    return root->GetGameObject();
}

engine::GameObject* BuildAward(engine::GameObject* holder) {
    auto* root = FullScreen("AwardAlert", holder);
    auto* group = root->GetGameObject()->AddComponent<ui::CanvasGroup>();
    ui::AddImage(FullScreen("Back", root->GetGameObject()), kDim);
    auto* panel = Panel(root, {900, 640});
    // The title is the same for every award, so it gets a key here and the controller has no field
    // for it.
    WithKey(Label(panel, "Title", {820, 90}, {0, 230}, 44), "DOZA_AWARD_TITLE");
    auto* row = ui::CreateRect("CurrencyReward", panel, {600, 120}, {0, 40});
    auto* view = root->GetGameObject()->AddComponent<AwardAlertController>();
    view->canvasGroup = group;
    view->currencyRewardContainer = row->GetGameObject();
    // Right-aligned so that the amount ends next to the icon: the text spans -270 to 150 and the
    // icon 172 to 268, a gap of 22 however many digits fit.
    view->currencyText = Label(row, "Amount", {420, 120}, {-60, 0}, 48, ui::TextAnchor::MiddleRight);
    auto* icon = ui::CreateRect("Icon", row, {96, 96}, {220, 0});
    ui::AddImage(icon);
    view->currencyView = icon->GetGameObject()->AddComponent<SpritePackView>();
    view->currencyView->bigImage = true;
    view->currencyView->image = icon->GetComponent<ui::Image>();
    view->takeButton = KeyButton(panel, "TakeButton", {700, 110}, {0, -220}, "DOZA_AWARD_TAKE");
    return root->GetGameObject();
}

void BuildGeneral(CoreAlertsParams& params) {
    auto* holder = Holder();
    if (!params.yesNoAlert) params.yesNoAlert = BuildYesNo(holder);
    if (!params.errorAlert) params.errorAlert = BuildError(holder);
    if (!params.awardAlert) params.awardAlert = BuildAward(holder);
}

}  // namespace AlertTemplates
