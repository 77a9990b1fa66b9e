#pragma once

#include <algorithm>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"

namespace render2d {

// The enabled components of one drawable type, per engine, in the order they were enabled, so
// a presenter finds them without walking the scenes. Components add themselves in OnEnable and
// leave in OnDisable and OnDestroy.
template <class T>
class EnabledRegistry {
public:
    static void Add(T* item) {
        Remove(item);
        Items().emplace_back(item);
    }
    static void Remove(T* item) {
        if (!engine::Engine::HasCurrent()) return;
        std::erase_if(Items(), [item](const engine::Ref<T>& r) { return !r || r.Get() == item; });
    }
    // The members that are active and enabled now, in enabling order.
    static std::vector<T*> Enabled() {
        std::vector<T*> out;
        if (!engine::Engine::HasCurrent()) return out;
        for (auto& ref : Items())
            if (T* item = ref.Get(); item != nullptr && item->IsActiveAndEnabled()) out.push_back(item);
        return out;
    }

private:
    struct Members {
        std::vector<engine::Ref<T>> items;
    };
    static std::vector<engine::Ref<T>>& Items() { return engine::Engine::Current().Service<Members>().items; }
};

}  // namespace render2d
