#pragma once

#include <string_view>

namespace bundles {

// True for a name that stays inside the folder it is joined to: not empty, not absolute,
// no ".." segment, no backslash, no NUL. Asset names, zip entries and configured bundle paths
// all pass through it before use.
bool IsSafeRelativePath(std::string_view path);

}  // namespace bundles
