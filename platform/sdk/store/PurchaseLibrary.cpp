/*
 * Keeps one process-wide resolver pointer that SetActive replaces and ScopedResolver swaps for the
 * length of a scope, so nested scopes must end innermost first.
 */
#include "platform/sdk/store/PurchaseLibrary.h"

#include <utility>

namespace sdk::store {

namespace {
std::shared_ptr<IPurchaseResolver>& Slot() {
    static std::shared_ptr<IPurchaseResolver> slot;
    return slot;
}
}  // namespace

void SetActive(std::shared_ptr<IPurchaseResolver> resolver) { Slot() = std::move(resolver); }
std::shared_ptr<IPurchaseResolver> getPurchaseResolver() { return Slot(); }

ScopedResolver::ScopedResolver(std::shared_ptr<IPurchaseResolver> resolver) : previous_(std::move(Slot())) {
    Slot() = std::move(resolver);
}
ScopedResolver::~ScopedResolver() { Slot() = std::move(previous_); }

}  // namespace sdk::store
