/*
 * Builds UI objects in code by creating a game object, adding its components and setting their
 * geometry in one call. The larger builders rest on CreateRect and Stretch, then refine anchors
 * and pivot for their own shape. Sizes are in the parent's units with y up, so distances from the
 * top become negative offsets.
 */
#include "platform/ui/UiFactory.h"

namespace ui {

RectTransform* CreateRect(const std::string& name, engine::GameObject* parent, Vector2 size, Vector2 anchoredPosition) {
    engine::GameObject* go = engine::GameObject::Create(name, nullptr);
    if (parent) go->SetParent(parent, false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(anchoredPosition);
    return rt;
}

Canvas* CreateCanvas(const std::string& name, Vector2 referenceResolution, float match, int sortingOrder) {
    engine::GameObject* go = engine::GameObject::Create(name, nullptr);
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = referenceResolution;
    scaler->matchWidthOrHeight = match;
    // Applied last, because the scaler's mode, resolution and match must be set before it works
    // out the scale.
    scaler->Apply();
    return canvas;
}

EventSystem* CreateEventSystem() {
    engine::GameObject* go = engine::GameObject::Create("EventSystem", nullptr);
    return go->AddComponent<EventSystem>();
}

void Stretch(RectTransform* rect, float left, float right, float top, float bottom) {
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetPivot({0.5f, 0.5f});
    // Offsets are measured from the anchors, here the parent's corners. A right inset of 10 and a
    // top inset of 20 therefore become an upper offset of (-10, -20).
    rect->SetOffsetMin({left, bottom});
    rect->SetOffsetMax({-right, -top});
}

RectTransform* CreateStretchedRect(const std::string& name, engine::GameObject* parent, float left, float right,
                                   float top, float bottom) {
    auto* rect = CreateRect(name, parent);
    Stretch(rect, left, right, top, bottom);
    return rect;
}

RectTransform* CreateTopStrip(const std::string& name, RectTransform* parent, float top, float height) {
    auto* rect = CreateRect(name, parent, {0, height});
    rect->SetAnchors({0, 1}, {1, 1});
    // With anchors and pivot on the top edge, the strip hangs down from it. A top of 30 and a
    // height of 50 cover 30 to 80 below the parent's top.
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({0, height});
    rect->SetAnchoredPosition({0, -top});
    return rect;
}

Image* AddImage(RectTransform* rect, Color color) {
    auto* img = rect->GetGameObject()->AddComponent<Image>();
    img->color = color;
    return img;
}

Button* AddButton(RectTransform* rect) {
    // A button needs a graphic as its target, so a white image is added when the object has none;
    // an existing graphic is kept.
    if (rect->GetComponent<Graphic>() == nullptr) AddImage(rect);
    auto* b = rect->GetGameObject()->AddComponent<Button>();
    b->targetGraphic = rect->GetComponent<Graphic>();
    return b;
}

ScrollView CreateScrollView(const std::string& name, RectTransform* parent, Vector2 size, Vector2 contentSize) {
    RectTransform* root = CreateRect(name, parent, size);
    AddImage(root, {1, 1, 1, 0});
    RectTransform* viewport = CreateRect("Viewport", root);
    Stretch(viewport);
    viewport->SetPivot({0, 1});
    Stretch(viewport);
    viewport->GetGameObject()->AddComponent<RectMask2D>();
    AddImage(viewport, {1, 1, 1, 0});
    RectTransform* content = CreateRect("Content", viewport, contentSize);
    // Pinned to the viewport's top-left corner with its own top-left pivot, so the content starts
    // there whatever its size.
    content->SetAnchors({0, 1}, {0, 1});
    content->SetPivot({0, 1});
    content->SetAnchoredPosition({0, 0});
    auto* scroll = root->GetGameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->viewport = viewport;
    return {scroll, viewport, content};
}

}  // namespace ui
