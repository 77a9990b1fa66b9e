#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render2d/EnabledRegistry.h"

namespace render2d {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// A text placed in the 2D world at its object's position (the floating numbers of the cave).
// Headless it is only a record of what it would show.
class TextMesh : public engine::Component {
public:
    std::string text;
    engine::Color color{1, 1, 1, 1};
    float characterSize = 1.0f;
    int fontSize = 0;  // 0: the font's own size
    TextAnchor anchor = TextAnchor::MiddleCenter;
    int sortingOrder = 0;

    void OnEnable() override { EnabledRegistry<TextMesh>::Add(this); }
    void OnDisable() override { EnabledRegistry<TextMesh>::Remove(this); }
    void OnDestroy() override { EnabledRegistry<TextMesh>::Remove(this); }
};

}  // namespace render2d
