/*
 * Finds a custom page's template by key, through a map built from the entry list on the first
 * lookup and reused afterwards.
 */
#include "clans/core/config/TemplateSets.h"

#include <fmt/format.h>

#include "platform/engine/Log.h"

namespace Clans {

// customFragments must be filled before the first call, since later additions do not reach the
// map. Even a call without a key builds it.
engine::GameObject* ClanExternalFragments::GetFragmentWithKey(const std::optional<std::string>& key) {
    if (!customFragmentsDictionary) {
        customFragmentsDictionary.emplace();
        for (size_t i = 0; i < customFragments.size(); ++i) {
            const auto& entry = customFragments[i];
            if (!entry.key || !entry.fragment) {
                engine::LogError(fmt::format("No key or custom fragment with index = {}", i));
                continue;
            }
            (*customFragmentsDictionary)[*entry.key] = entry.fragment;
        }
    }
    if (!key) return nullptr;
    auto it = customFragmentsDictionary->find(*key);
    return it == customFragmentsDictionary->end() ? nullptr : it->second.Get();
}

}  // namespace Clans
