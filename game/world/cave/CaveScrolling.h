#pragma once

#include <vector>

#include "foundation/assets/OrthographicScaler.h"
#include "game/core/state/ICaveScroll.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/Material.h"
#include "platform/render2d/Mesh.h"
#include "platform/render2d/SpriteRenderer.h"

namespace Korvel::Delvmar {

using Scaler = Korvel::Utils::OrthographicScaler;

// The three stacked background sprites (this one and two above it), tiled over at least twice the
// screen's height with an even number of tiles, moving up and wrapping at half a sprite.
class CaveBackgroundController : public engine::Component {
public:
    engine::Ref<engine::GameObject> secondBackground;
    engine::Ref<engine::GameObject> thirdBackground;
    float scrollSpeedModifier = 1.0f;
    engine::Ref<Scaler> cameraScaler;
    float originalScrollSpeed = 0.0f;
    float scrollSpeed = 0.0f;
    float scrollLength = 0.0f;
    float currentYPos = 0.0f;
    engine::Vector3 startPos;

    virtual void Inject(Scaler* screenScale, float speed);
    void Start() override;
    void Update() override;
};

// A textured ground strip: its geometry stays, its own material's "_Offset" moves the texture.
class CaveGroundController : public engine::Component {
public:
    float scrollSpeedModifier = 1.0f;
    engine::Ref<Scaler> cameraScaler;
    float scrollSpeed = 0.0f;
    float scrollHeight = 0.0f;
    float textureSpeed = 0.0f;
    render2d::MaterialPtr material;

    virtual void Inject(Scaler* screenScale, float speed);
    void SwapGroundTexture(const ui::SpritePtr& texture);
    void Update() override;
};

// One wall piece.
class CaveElement : public engine::Component {
public:
    render2d::SpriteRenderer* Renderer();
    float SpriteHeight = 0.0f;
    void SetSprite(const ui::SpritePtr& sprite);
    void SetOrderInLayer(int index);

private:
    engine::Ref<render2d::SpriteRenderer> renderer_;
};

// A wall column of sprite pieces recycled as a ring: the piece that leaves the top of the screen
// goes under the lowest one.
class CaveSideController : public engine::Component {
public:
    float minHeightOrigin = 2.0f;
    int alignment = 0;
    float scrollSpeedModifier = 1.0f;
    int orderInLayer = 0;
    engine::Ref<Scaler> cameraScaler;
    float scrollSpeed = 0.0f;
    float originalScrollSpeed = 0.0f;
    std::vector<ui::SpritePtr> sprites;
    std::vector<engine::Ref<CaveElement>> parts;
    int topElementIndex = 0;
    float screenHeight = 0.0f;

    virtual void Inject(Scaler* screenScale, float speed);
    void SwapSidesSprite(const std::vector<ui::SpritePtr>& newSprites);
    void AlignHorizontal();
    void Update() override;

private:
    ui::SpritePtr RandomSprite() const;
};

// Holds the cave's speed and hands it to every part each frame.
class CaveController : public engine::Component, public ICaveScroll {
public:
    engine::Ref<Scaler> cameraScaler;
    engine::Ref<CaveBackgroundController> backgroundController;
    engine::Ref<CaveGroundController> groundController1;
    engine::Ref<CaveGroundController> groundController2;
    std::vector<engine::Ref<CaveSideController>> sideControllers;

    void SetCaveScrollSpeed(float speed) { scrollSpeed = speed; }
    float GetCaveScrollSpeed() const { return scrollSpeed; }
    void Injects();

    void Awake() override { Injects(); }
    void Update() override { Injects(); }
};

}  // namespace Korvel::Delvmar
