#pragma once

namespace Korvel::Delvmar {

// The scrolling cave as the mining loop sees it: the loop writes the cave's speed (world units per
// second) here every frame; the cave hands it on to its parts.
class ICaveScroll {
public:
    virtual ~ICaveScroll() = default;
    float scrollSpeed = 0.0f;
};

}  // namespace Korvel::Delvmar
