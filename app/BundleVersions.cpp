/*
 * Gives a bundle file a version number derived from its bytes and remembers it in a small record,
 * so that an unchanged file need not be read again. BundleVersion takes the file's identity from
 * stat, looks for a record with the same identity and otherwise hashes the content. A new record
 * is stored only when the file held still during the hash and its times are old enough. A record
 * that cannot be read or written is not reported; it only costs another full hash.
 */
#include "app/BundleVersions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/engine/Files.h"

namespace app {
namespace {

// ReadKey refuses a record that starts differently, so changing these bytes makes the stored
// records invalid and their bundles are hashed afresh.
constexpr char kKeyMagic[8] = {'D', 'V', 'B', 'K', 'E', 'Y', '0', '1'};

// Written and read as raw memory, so the order and sizes of the fields are the file format.
// CheckOf hashes the same raw bytes, so padding between the fields would become part of the check.
struct StoredKey {
    char magic[8];
    uint64_t device;
    uint64_t inode;
    uint64_t size;
    int64_t modifiedSec;
    int64_t modifiedNsec;
    int64_t changedSec;
    int64_t changedNsec;
    uint32_t version;
    uint32_t check;  // over everything before it: a torn or foreign file is no key
};

// Passing an earlier result as hash continues it: hashing "ab" and then "c" gives the same as
// "abc" at once. BundleContentHash relies on this to read in blocks.
uint32_t Fnv(const unsigned char* data, size_t size, uint32_t hash = 2166136261u) {
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 16777619u;
    }
    return hash;
}

uint32_t CheckOf(const StoredKey& key) {
    return Fnv(reinterpret_cast<const unsigned char*>(&key), offsetof(StoredKey, check));
}

// Leaves version and check at 0; ReadKey refuses version 0, so the result is no valid record until
// both are filled in.
StoredKey KeyOf(const struct stat& st) {
    StoredKey key{};
    std::memcpy(key.magic, kKeyMagic, sizeof kKeyMagic);
    key.device = static_cast<uint64_t>(st.st_dev);
    key.inode = static_cast<uint64_t>(st.st_ino);
    key.size = static_cast<uint64_t>(st.st_size);
    key.modifiedSec = st.st_mtim.tv_sec;
    key.modifiedNsec = st.st_mtim.tv_nsec;
    key.changedSec = st.st_ctim.tv_sec;
    key.changedNsec = st.st_ctim.tv_nsec;
    return key;
}

bool SameFile(const StoredKey& a, const StoredKey& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedSec == b.modifiedSec &&
           a.modifiedNsec == b.modifiedNsec && a.changedSec == b.changedSec && a.changedNsec == b.changedNsec;
}

// Files younger than `settle` are hashed every time: their time stamps may not yet tell writes apart.
bool Settled(const struct stat& st, std::chrono::nanoseconds settle) {
    timespec now{};
    // Without a clock the file counts as too young, which costs a hash and stores nothing.
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    auto nanos = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; };
    const long long limit = nanos(now) - static_cast<long long>(settle.count());
    // With a settle of 2 s, a file changed at 10.5 s passes from 12.5 s on. A time stamp in the
    // future lies above the limit and fails too.
    return nanos(st.st_ctim) <= limit && nanos(st.st_mtim) <= limit;
}

// The key file's name comes from the bundle path's hash, never from its characters.
std::filesystem::path KeyFile(const std::filesystem::path& keyDir, const std::filesystem::path& file) {
    // Normalised first, so that "a/./b" and "a/b" share one record.
    const std::string text = file.lexically_normal().string();
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[24];
    std::snprintf(name, sizeof name, "%016llx.key", static_cast<unsigned long long>(hash));
    return keyDir / name;
}

bool ReadKey(const std::filesystem::path& path, StoredKey& key) {
    const int fd = engine::OpenInDataFolder(path, O_RDONLY);
    if (fd < 0) return false;
    // The spare byte exposes a file that is too long: read then returns one more than the record's
    // size and the length test fails.
    std::array<unsigned char, sizeof(StoredKey) + 1> buffer{};
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof(StoredKey))) return false;
    std::memcpy(&key, buffer.data(), sizeof key);
    return std::memcmp(key.magic, kKeyMagic, sizeof kKeyMagic) == 0 && key.check == CheckOf(key) && key.version != 0;
}

void WriteKey(const std::filesystem::path& keyDir, const std::filesystem::path& path, const StoredKey& key) {
    std::string error;
    if (!engine::EnsureDataFolder(keyDir, error)) return;  // no key: the next start hashes again
    const int fd = engine::OpenInDataFolder(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    const ssize_t put = ::write(fd, &key, sizeof key);
    ::close(fd);
    // A partly written record is removed rather than left behind.
    if (put != static_cast<ssize_t>(sizeof key)) ::unlink(path.c_str());
}

}  // namespace

uint32_t BundleContentHash(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    uint32_t hash = 2166136261u;
    // On the heap: 64 KiB of thread-local storage would be reserved on every thread's stack and
    // leaves no room in SDL's small audio thread, which then cannot start.
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        // A signal that interrupts the read is no end of the file; the same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        hash = Fnv(buffer.data(), static_cast<size_t>(got), hash);
    }
    ::close(fd);
    // 0 marks a missing version in ReadKey, so a hash of 0 becomes 1.
    return hash == 0 ? 1 : hash;
}

uint32_t BundleVersion(const std::filesystem::path& file, const std::filesystem::path& keyDir,
                       std::chrono::nanoseconds settle) {
    struct stat before{};
    if (::stat(file.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return 1;  // the load reports it
    const StoredKey current = KeyOf(before);
    const std::filesystem::path keyPath = keyDir.empty() ? std::filesystem::path() : KeyFile(keyDir, file);
    StoredKey stored{};
    if (!keyDir.empty() && ReadKey(keyPath, stored) && SameFile(stored, current)) return stored.version;

    const uint32_t version = BundleContentHash(file);
    struct stat after{};
    // 1 is also the answer for a file that could not be opened, so it is never stored; content
    // that really hashes to 1 is simply hashed each time.
    if (keyDir.empty() || version == 1 || ::stat(file.c_str(), &after) != 0) return version;
    if (!SameFile(KeyOf(after), current) || !Settled(after, settle)) return version;
    StoredKey key = current;
    key.version = version;
    // Comes after version is set, because the check covers that field; the other way round ReadKey
    // would refuse the record.
    key.check = CheckOf(key);
    WriteKey(keyDir, keyPath, key);
    return version;
}

}  // namespace app
