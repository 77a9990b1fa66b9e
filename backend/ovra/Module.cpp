/*
 * Reads and writes the one flag that the modules' saved states share, and turns it on for modules
 * that have a state.
 */
#include "backend/ovra/Module.h"

#include "foundation/core/JSONNodeExtension.h"

namespace Korvel::OVRA::Modules {

void ModuleState::DecodeData(const nlohmann::ordered_json* data) {
    if (data == nullptr || data->is_null()) return;
    isActive = JSONNodeExtension::GetBoolOrDefault(*data, kActive, false);
}

nlohmann::ordered_json ModuleState::EncodeData() const { return nlohmann::ordered_json{{kActive, isActive}}; }

void Module::Activate() {
    auto* state = GetModuleState();
    // A state that is already active is left alone, so repeated calls change nothing.
    if (state != nullptr && !state->IsActive()) state->SetIsActive(true);
}

}  // namespace Korvel::OVRA::Modules
