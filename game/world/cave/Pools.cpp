/*
 * Gives the bare name of a C++ type from its runtime type information.
 */
#include "game/world/cave/Pools.h"

#include <cxxabi.h>

#include <cstdlib>

namespace Korvel::Delvmar {

std::string SimpleTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    // Template arguments go first, otherwise their own "::" would be found: "A::B<C::D>" gives
    // "B".
    if (auto cut = name.find('<'); cut != std::string::npos) name.resize(cut);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace Korvel::Delvmar
