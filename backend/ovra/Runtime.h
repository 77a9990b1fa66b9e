#pragma once

#include <memory>
#include <vector>

namespace Korvel::OVRA {

class Core;
namespace General {
class Manager;
}

// What the SDK keeps per engine: the current Manager, the ones it replaced (kept until the
// engine goes, so a callback still on the stack of a replaced one stays valid) and the storage
// directory. Tests get a fresh SDK with each engine.
class Runtime {
public:
    Runtime();
    ~Runtime();

    // The current engine's (made on first use).
    static Runtime& Current();
    static bool Exists();

    const std::shared_ptr<General::Manager>& Manager() const { return manager_; }
    // The new Manager becomes current; the earlier one is retired.
    void Replace(std::shared_ptr<General::Manager> manager);

    Core& CoreInstance();

private:
    std::shared_ptr<General::Manager> manager_;
    std::vector<std::shared_ptr<General::Manager>> retired_;
    std::unique_ptr<Core> core_;
};

}  // namespace Korvel::OVRA
