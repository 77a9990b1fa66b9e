#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace app {

// The version of the bundle at `file`: the FNV-1a hash of its bytes (never 0; 1 when it cannot be
// read, so the load reports it). With a non-empty `keyDir` the hash is kept there beside the
// file's key (device, inode, size, modification and change times) and reused while the key holds,
// so an unchanged bundle is not read at every start.
//
// What the key trusts: that any change of the file's bytes moves its change time (ctime), which
// every write, truncate, rename over it or time reset does and no ordinary program can set back.
// Only a stepped-back system clock or writes past the file system go unseen. A file changed less
// than two seconds before it was hashed is never keyed, so coarse time stamps cannot hide a
// second write within the same tick; a file that changed while it was read is not keyed either.
// `settle` is that delay (tests shorten it).
uint32_t BundleVersion(const std::filesystem::path& file, const std::filesystem::path& keyDir,
                       std::chrono::nanoseconds settle = std::chrono::seconds(2));

// The bundle's hash, read in full.
uint32_t BundleContentHash(const std::filesystem::path& file);

}  // namespace app
