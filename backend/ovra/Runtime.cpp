/*
 * Holds the SDK state that belongs to an engine: Current and Exists look the service up in the
 * current engine, Replace swaps managers, and CoreInstance builds the storage core on first use.
 */
#include "backend/ovra/Runtime.h"

#include <utility>

#include "backend/ovra/Core.h"
#include "backend/ovra/Manager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Paths.h"

namespace Korvel::OVRA {

Runtime::Runtime() = default;
Runtime::~Runtime() = default;

Runtime& Runtime::Current() { return engine::Engine::Current().Service<Runtime>(); }

bool Runtime::Exists() {
    return engine::Engine::HasCurrent() && engine::Engine::Current().HasService<Runtime>();
}

void Runtime::Replace(std::shared_ptr<General::Manager> manager) {
    // A null manager is not retired, so the first Replace adds nothing to the list.
    if (manager_) retired_.push_back(std::move(manager_));
    manager_ = std::move(manager);
}

Core& Runtime::CoreInstance() {
    if (!core_) core_ = std::make_unique<Core>(engine::Paths::DataDir());
    return *core_;
}

}  // namespace Korvel::OVRA
