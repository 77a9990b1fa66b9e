#pragma once

#include <vector>

#include "foundation/ui/SafeArea.h"
#include "foundation/ui/ScreenComponents.h"
#include "platform/engine/Component.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/TextureImage.h"

namespace Clans::UI {

// A full-screen viewer of one picture: fitted on opening, zoomed by a pinch or a double tap,
// panned while zoomed, closed by a tap, a pinch well below the fit or a vertical swipe.
class PhotoController : public engine::Component,
                        public ui::IDragHandler,
                        public ui::IPointerDownHandler,
                        public ui::IPointerUpHandler,
                        public ui::IPointerClickHandler {
public:
    static constexpr float maxScale = 1.0f;
    static constexpr float reactDelta = 100.0f;
    static constexpr float closeDelta = 150.0f;
    static constexpr float fadeTime = 0.2f;
    static constexpr float tapWait = 0.2f;
    static constexpr float zoomTime = 0.2f;
    static constexpr const char* safeAreaKey = "core";

    engine::Ref<ui::Image> background;
    engine::Ref<ui::TextureImage> image;

    void Show();
    void Close();
    float ValidatePos(float pos, float scale, float size) const;

    void OnDrag(ui::PointerEventData& e) override;
    void OnPointerDown(ui::PointerEventData& e) override;
    void OnPointerUp(ui::PointerEventData& e) override;
    void OnPointerClick(ui::PointerEventData& e) override;

    float MinScale() const { return minScale; }
    float MaxDownscale() const { return maxDownscale; }
    float CloseScale() const { return closeScale; }
    float ImageScale() const;
    bool Closing() const { return onClose; }
    float ScaleFactor() const;

    void Start() override;
    void OnDestroy() override;

private:
    ui::RectTransform* Rect();
    Korvel::UI::Additional::PinchZoomUI* Pinch();
    ui::ScrollRect* Scroll();
    ui::CanvasGroup* Group();
    bool AtMinScale() const;
    void CancelTweens();
    void ZoomTo(float scale);
    void ClickClose();
    void OnManualScale(float deltaScale);
    void PinchStarted();
    void PinchEnded();

    engine::Ref<ui::RectTransform> rectTransform;
    engine::Ref<Korvel::UI::Additional::PinchZoomUI> pinch;
    engine::Ref<ui::ScrollRect> scroll;
    engine::Ref<ui::CanvasGroup> canvasGroup;
    engine::Ref<Korvel::Utils::View::SafeArea::SafeAreaData> safeAreaData;
    std::vector<int> pointers;
    float minScale = 1;
    float maxDownscale = 0.5f;
    float closeScale = 0.65f;
    bool draged = false;
    bool closeBlocked = false;
    bool onClose = false;
    int clickCount = 0;
    int clickCall = -1;  // the pending single-tap close
    bool subscribed = false;
};

// The viewer's overlay, inactive under parent: a dark background and a scroll view over the picture.
PhotoController* BuildPhotoOverlay(engine::GameObject* parent);

}  // namespace Clans::UI
