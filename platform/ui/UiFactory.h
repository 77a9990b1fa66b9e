#pragma once

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ScrollRect.h"

namespace ui {

// Building screens in code.

// A new UI object with a rectangle under `parent` (kept in the parent's space).
RectTransform* CreateRect(const std::string& name, engine::GameObject* parent,
                          Vector2 size = {100, 100}, Vector2 anchoredPosition = {0, 0});
inline RectTransform* CreateRect(const std::string& name, RectTransform* parent, Vector2 size = {100, 100},
                                 Vector2 anchoredPosition = {0, 0}) {
    return CreateRect(name, parent ? parent->GetGameObject() : nullptr, size, anchoredPosition);
}
// A screen-space canvas scaled from a reference resolution (match 0 = width, 1 = height).
Canvas* CreateCanvas(const std::string& name, Vector2 referenceResolution, float matchWidthOrHeight = 0.0f,
                     int sortingOrder = 0);
EventSystem* CreateEventSystem();

// Anchors the rectangle to fill its parent with the given insets.
void Stretch(RectTransform* rect, float left = 0, float right = 0, float top = 0, float bottom = 0);
// A rectangle filling its parent less the given margins.
RectTransform* CreateStretchedRect(const std::string& name, engine::GameObject* parent, float left = 0, float right = 0,
                                   float top = 0, float bottom = 0);
// A strip across the parent's width, `height` high, its top `top` below the parent's top.
RectTransform* CreateTopStrip(const std::string& name, RectTransform* parent, float top, float height);

Image* AddImage(RectTransform* rect, Color color = {1, 1, 1, 1});
Button* AddButton(RectTransform* rect);

// A scroll view: viewport (masked, stretched) holding a content rectangle anchored top-left.
struct ScrollView {
    ScrollRect* scroll;
    RectTransform* viewport;
    RectTransform* content;
};
ScrollView CreateScrollView(const std::string& name, RectTransform* parent, Vector2 size, Vector2 contentSize);

}  // namespace ui
