#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Event.h"

namespace Korvel::UI::Additional {

// One-argument component events; listeners are added in code or on a template.
class BoolEvent : public ui::Event<bool> {};
class FloatEvent : public ui::Event<float> {};
class IntEvent : public ui::Event<int32_t> {};
class StringEvent : public ui::Event<std::string> {};

}  // namespace Korvel::UI::Additional
