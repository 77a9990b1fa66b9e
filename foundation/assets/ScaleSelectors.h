/*
 * Defines interchangeable strategies for picking the graphic scale, which can be nested through
 * shared pointers. Callers ask CurrentScale(); the variable strategies remember their answer until
 * DetectScale() is called again. A strategy that cannot decide by itself passes the question to
 * the selectors it holds.
 */
#pragma once

#include <memory>
#include <vector>

#include "foundation/assets/Scale.h"
#include "platform/engine/Math.h"

namespace Korvel::Dodevirur::Scaling {

// Configuration asset that decides the device's graphic scale.
class ScaleSelector {
public:
    virtual ~ScaleSelector() = default;
    virtual Scale CurrentScale() = 0;
    // Does nothing by default, which suits a selector whose answer is fixed.
    virtual void DetectScale() {}
};
using ScaleSelectorPtr = std::shared_ptr<ScaleSelector>;

class ConstantScaleSelector : public ScaleSelector {
public:
    explicit ConstantScaleSelector(Scale value = Scale::x2) : scale(value) {}
    Scale CurrentScale() override { return scale; }
    Scale scale;
};

class DpiBasedScaleSelector : public ScaleSelector {
public:
    // The values are bit flags: LessOrEqual is 1 + 4 and GreatOrEqual is 2 + 4, so one rule can
    // pass on either test.
    enum class Rule : int { Less = 1, Great = 2, Equal = 4, LessOrEqual = 5, GreatOrEqual = 6 };
    struct ScalingRule {
        // Compared with SizeFactor(), a ratio to the reference resolution, and not with dots per
        // inch.
        float dpiValue = 0.0f;
        Rule rule = Rule::Less;
        Scale scale = Scale::Undefined;
    };

    Scale CurrentScale() override;
    void DetectScale() override;
    // The size factor of the current screen against the reference.
    float SizeFactor() const;

    // Asked when no rule matches; if it is null the scale becomes x2.
    ScaleSelectorPtr reserveSelector;
    engine::Vector2 referenceResolution{320.0f, 568.0f};
    std::vector<ScalingRule> rules;
    Scale scale = Scale::Undefined;
};

class MemoryBasedSelector : public ScaleSelector {
public:
    Scale CurrentScale() override;
    void DetectScale() override;

    int minMemoryMB = 512;
    ScaleSelectorPtr lessMemorySelector;
    ScaleSelectorPtr moreMemorySelector;
    Scale scale = Scale::Undefined;
};

class PlatformSelector : public ScaleSelector {
public:
    Scale CurrentScale() override;
    void DetectScale() override;

    ScaleSelectorPtr androidSelector;
    ScaleSelectorPtr iOSSelector;  // not consulted on this platform
    Scale scale = Scale::Undefined;
};

}  // namespace Korvel::Dodevirur::Scaling
