#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/core/Feature.h"
#include "framework/core/FeaturesInitData.h"

// Where the registry's one-frame waits run: the root component, which lives as long as the process.
class IFeatureHost {
public:
    virtual ~IFeatureHost() = default;
    // Runs `then` one frame later.
    virtual void WaitOneFrame(std::function<void()> then) = 0;
};

// The registry: one object per enabled feature, in the builder's order, owned until the process ends.
class FeatureStorage {
public:
    explicit FeatureStorage(std::vector<std::unique_ptr<Feature>> features);
    FeatureStorage(const FeatureStorage&) = delete;
    FeatureStorage& operator=(const FeatureStorage&) = delete;

    // The first feature, in registry order, that is a T; null when there is none. Writes nothing.
    // The list never changes, so each type is searched for once.
    template <class T>
    T* GetFeature() const {
        auto [it, added] = found_.try_emplace(std::type_index(typeid(T)), nullptr);
        if (added) {
            for (Feature* feature : view_) {
                if (auto* typed = dynamic_cast<T*>(feature)) {
                    it->second = typed;
                    break;
                }
            }
        }
        return static_cast<T*>(it->second);
    }

    // The features in registry order.
    const std::vector<Feature*>& AllFeatures() const { return view_; }
    InitializeState InitState() const { return initState_; }

    // Initialises the features one after another, one frame apart, on the host. Ignored unless
    // NotInitialized; a failure returns the registry to NotInitialized before onFail runs.
    void Initialize(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail,
                    IFeatureHost* host);

private:
    void Step(size_t index);

    std::vector<std::unique_ptr<Feature>> features_;
    std::vector<Feature*> view_;
    // Type -> the first feature of that type (as a T*, stored untyped), or null.
    mutable std::unordered_map<std::type_index, void*> found_;
    InitializeState initState_ = InitializeState::NotInitialized;
    IFeatureHost* host_ = nullptr;
    FeaturesInitData initData_;
    FeatureSuccess onSuccess_;
    FeatureFail onFail_;
    // Bumped by every run so a step of an earlier run that arrives late is dropped.
    uint64_t run_ = 0;
};
