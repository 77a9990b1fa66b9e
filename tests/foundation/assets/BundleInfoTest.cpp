/*
 * Covers the data side of bundles without starting an engine: reading a bundle's description from
 * JSON, patching a configuration with new descriptions, and picking a bundle by scale.
 * Descriptions are shared pointers, so a patch to a known id is seen by everyone who holds that
 * entry. Bad input is expected to leave defaults or the old values in place instead of throwing.
 */
#include <gtest/gtest.h>

#include "foundation/assets/BundleInfo.h"
#include "foundation/assets/BundleStorage.h"
#include "platform/engine/Log.h"

using namespace Korvel::Bundler;
using Korvel::Dodevirur::BundleStorage;
using Korvel::Dodevirur::Scale;
using json = nlohmann::ordered_json;

namespace {

BundleInfoPtr Info(int id, std::string name, std::string remote = "r") {
    auto info = std::make_shared<BundleInfo>();
    info->id = id;
    info->name = std::move(name);
    info->remotePathAndroid = std::move(remote);
    return info;
}

TEST(BundleInfoTest, ReadsItsKeysAndPicksThePath) {
    // The version is the largest unsigned 32-bit number, which would be lost if it were read
    // through a signed int.
    const auto node = json::parse(R"({"id": 7, "name": "ui", "version": 4294967295, "is_local": true,
        "local_path": "b/ui.bundle", "remote_path_ios": "i", "remote_path_android": "a", "is_force_cached": true})");
    BundleInfo info(node);
    EXPECT_EQ(info.id, 7);
    EXPECT_EQ(info.version, 4294967295u);
    EXPECT_TRUE(info.isForceCached);
    EXPECT_EQ(info.Path(), "b/ui.bundle");

    // Wrong kinds and absent keys read as defaults; a local bundle without a local path uses the remote one.
    BundleInfo loose(json::parse(R"({"id": 2, "version": -3, "is_local": 1, "remote_path_android": "a"})"));
    // A negative version becomes 0 instead of wrapping round to 4294967293, and the number 1 does
    // not count as true for is_local.
    EXPECT_EQ(loose.version, 0u);
    EXPECT_FALSE(loose.isLocal);
    loose.isLocal = true;
    EXPECT_EQ(loose.Path(), "a");
    BundleInfo none(json(nullptr));
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(none.Path(), "");
}

TEST(BundleInfoTest, PatchIgnoresIdZeroUpdatesKnownIdsAndAppendsNewOnes) {
    auto seven = Info(7, "ui");
    BundleConfiguration config({Info(1, "core"), seven});
    BundleInfoPtr found;
    ASSERT_TRUE(config.TryGetBundle(7, found));  // builds the id index before the patch
    // One patch holds all three cases: id 0 is skipped, id 7 changes the existing entry and id 9
    // is appended, so two entries become three.
    config.ApplyPatch(json::parse(R"({"data": [
        {"id": 0, "name": "ignored"},
        {"id": 7, "name": "ui2", "version": 3, "remote_path_android": "ui2.bundle"},
        {"id": 9, "name": "extra", "remote_path_android": "extra.bundle"}]})"));
    ASSERT_EQ(config.AllBundleInfo().size(), 3u);
    EXPECT_EQ(config.AllBundleInfo()[1], seven);  // updated in place
    EXPECT_EQ(seven->name, "ui2");
    EXPECT_EQ(seven->version, 3u);
    ASSERT_TRUE(config.TryGetBundle(9, found));
    EXPECT_EQ(found->name, "extra");
    // Lookup by name ignores case and already knows the patched name: the entry was "ui" before
    // and is now found as "UI2".
    EXPECT_TRUE(config.TryGetBundle("UI2", found));
    EXPECT_EQ(found, seven);
    // A failed lookup also clears the output, which still held the entry found just before.
    EXPECT_FALSE(config.TryGetBundle(0, found));
    EXPECT_EQ(found, nullptr);
    // A null patch and one whose "data" is not a list change nothing.
    config.ApplyPatch(json(nullptr));
    config.ApplyPatch(json::parse(R"({"data": 5})"));
    EXPECT_EQ(config.AllBundleInfo().size(), 3u);
}

TEST(BundleInfoTest, PatchWithAPathOutsideTheBundleFolderIsRefused) {
    auto seven = Info(7, "ui", "ui.bundle");
    BundleConfiguration config({seven});
    engine::LogCapture log;
    // The three entries leave the folder in different ways: by climbing at the start, by an
    // absolute path, and by climbing in the middle, where "a/../../b" comes down to "../b". Each
    // is refused and logged, so id 7 keeps its path and ids 8 and 9 are not added.
    config.ApplyPatch(json::parse(R"({"data": [
        {"id": 7, "remote_path_android": "../../secrets"},
        {"id": 8, "is_local": true, "local_path": "/etc/passwd"},
        {"id": 9, "remote_path_ios": "a/../../b"}]})"));
    EXPECT_EQ(seven->remotePathAndroid, "ui.bundle");
    EXPECT_EQ(config.AllBundleInfo().size(), 1u);
    EXPECT_EQ(log.Count("a path leaves the bundle folder"), 3u);
}

TEST(BundleInfoTest, StorageFallsBackToTheFirstItem) {
    BundleStorage storage;
    storage.items = {{Scale::x2, Info(1, "two")}, {Scale::x3, Info(2, "three")}};
    EXPECT_EQ(storage.GetBundleInfoForScale(Scale::x3)->name, "three");
    // No entry exists for x5, so the first one, x2, is returned. Only an empty storage gives null,
    // and callers have to allow for that.
    EXPECT_EQ(storage.GetBundleInfoForScale(Scale::x5)->name, "two");
    EXPECT_EQ(BundleStorage().GetBundleInfoForScale(Scale::x2), nullptr);
    auto atlases = BundleStorage::ForAtlases("core", "bundles");
    // The path is put together from folder, key and scale.
    EXPECT_EQ(atlases.GetBundleInfoForScale(Scale::x4)->Path(), "bundles/core_x4.bundle");
}

}  // namespace
