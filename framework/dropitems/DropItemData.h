#pragma once

#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/Math.h"
#include "platform/engine/Random.h"

// Turns world points into screen pixels. Null stands for an overlay canvas, where a world point's
// x and y already are screen pixels.
class IDropCamera {
public:
    virtual ~IDropCamera() = default;
    virtual engine::Vector2 WorldToScreenPoint(engine::Vector3 world) const = 0;
};
using DropCameraPtr = std::shared_ptr<const IDropCamera>;

// What one drop looks like.
class BaseDropItemData {
public:
    BaseDropItemData(engine::Vector3 globalPos, DropCameraPtr targetCamera, float separationRadius,
                     float pauseBetweenItems)
        : SeparationRadius(separationRadius),
          GlobalPos(globalPos),
          TargetCamera(std::move(targetCamera)),
          PauseBetweenItems(pauseBetweenItems) {}
    virtual ~BaseDropItemData() = default;

    // 0: the configuration's radius.
    float SeparationRadius;
    engine::Vector3 GlobalPos;
    // Null: the system's camera.
    DropCameraPtr TargetCamera;
    // Exactly -1: 0.1 s.
    float PauseBetweenItems;

    virtual int MinItemsCount() const = 0;
    virtual int MaxItemsCount() const = 0;
    // Uniform in [min, max); the minimum when both are equal.
    virtual int RandomItemsCount() const { return engine::Random::Range(MinItemsCount(), MaxItemsCount()); }
};

class DropItemData : public BaseDropItemData {
public:
    DropItemData(std::string itemTag, engine::Vector3 globalPos, DropCameraPtr targetCamera, float separationRadius,
                 float pauseBetweenItems)
        : BaseDropItemData(globalPos, std::move(targetCamera), separationRadius, pauseBetweenItems),
          DropTag(std::move(itemTag)) {}

    // Selects the view builder and, with the receiver's own test, the receiver.
    std::string DropTag;
};

struct DropItemSystemConfiguration {
    float separationRadius = 50.0f;
    float minPauseMoveSpeed = 10.0f;
    float maxPauseMoveSpeed = 15.0f;

    // Missing or mistyped members keep their defaults.
    static DropItemSystemConfiguration FromJson(const nlohmann::ordered_json& json);
};

// Timing of one icon, in seconds (the offset is a position).
struct AnimationSettings {
    float appearTime = 0;
    float appearPause = 0;
    engine::Vector2 startOffsetPos;
    float waitNextPauseTime = 0;
    float disappearTime = 0;
    float halfAppearTime = 0;
    float alphaDisappearTime = 0;
};
