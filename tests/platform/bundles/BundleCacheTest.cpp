/*
 * Exercises the bundle cache, the bundles it opens and the scheduler that drives them, on real
 * files in a temporary sandbox. A load or asset request only queues work; Pump runs the main
 * scheduler, and results are read after it. Local bundles are copied into the cache, while web
 * addresses go through FakeDownloader, which a test finishes by hand. Good and refused archives
 * come from the prebuilt test bundles or are written here with libzip. Resident assets and the
 * main scheduler are shared by the whole process, so tests compare counts with a starting value
 * and drain pending steps at the end.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/BundleCache.h"
#include "platform/bundles/BundlePath.h"
#include "platform/bundles/Memory.h"
#include "platform/bundles/Scheduler.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/pictures/Png.h"

namespace fs = std::filesystem;
using namespace bundles;

namespace {

const fs::path kBundles = TEST_BUNDLES_DIR;

// One call to the scheduler's Pump stands for one frame. Nothing moves between calls, which lets a
// test look at a request while it is still pending.
void Pump(int frames = 1) {
    for (int i = 0; i < frames; ++i) Scheduler::Main().Pump();
}

// Binary mode keeps the bytes as they are, so sizes and contents can be compared. A file that
// cannot be opened gives an empty text.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scripted download: finishes when the test says so, writing the given bytes.
class FakeDownloader : public IFileDownloader {
public:
    // Progress stays at 0.5 until the test completes the download, a value that can be told apart
    // from both not started and finished.
    struct Download : IFileDownload {
        bool done = false;
        bool ok = false;
        std::string error;
        bool IsDone() const override { return done; }
        float Progress() const override { return done ? 1.0f : 0.5f; }
        bool Succeeded() const override { return ok; }
        std::string Error() const override { return error; }
    };
    // The caller owns the download and only a plain pointer to it is kept. A second Start replaces
    // target and current, so one download at a time can be completed.
    std::unique_ptr<IFileDownload> Start(const std::string& url, const std::string& file) override {
        urls.push_back(url);
        target = file;
        auto d = std::make_unique<Download>();
        current = d.get();
        return d;
    }
    // Call it after a Pump has started the download and while its owner still holds it. The bytes
    // are written even for a failure, as a broken transfer leaves part of a file. The done flag
    // comes last, when the file is closed and the result is set.
    void Complete(const std::string& bytes, bool ok) {
        std::ofstream(target, std::ios::binary) << bytes;
        current->ok = ok;
        current->error = ok ? "" : "connection reset";
        current->done = true;
    }
    std::vector<std::string> urls;
    std::string target;
    Download* current = nullptr;
};

class BundleCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and neighbouring tests apart; the
        // removal below clears what a crashed run with the same id may have left.
        sandbox = fs::temp_directory_path() / ("h6_bundles_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(sandbox);
        root = sandbox / "data" / "BundleCache";
        fs::create_directories(root);
        cache.SetRoot(root);
        downloader = std::make_shared<FakeDownloader>();
        cache.SetDownloader(downloader);
    }
    void TearDown() override {
        // The main scheduler outlives the test, so its remaining steps get a chance to run while
        // the cache and the sandbox still exist.
        Pump(2);
        fs::remove_all(sandbox);
    }
    // One pump is enough for a local file or a cached copy. A web address that is not cached needs
    // its download completed and further pumps.
    std::shared_ptr<BundleDownload> LoadNow(const std::string& url, uint32_t version) {
        auto load = cache.LoadFromCacheOrDownload(url, version);
        Pump();
        return load;
    }
    // Everything under the sandbox except the cache folder.
    std::vector<fs::path> OutsideCache() {
        std::vector<fs::path> found;
        for (auto& e : fs::recursive_directory_iterator(sandbox)) {
            // A path outside the root becomes relative with a leading "..", for example
            // "../../damaged.bundle" for a file directly in the sandbox. The root itself gives "."
            // and is not listed.
            auto rel = fs::relative(e.path(), root);
            if (rel.empty() || *rel.begin() == "..") found.push_back(e.path());
        }
        return found;
    }

    fs::path sandbox, root;
    BundleCache cache;
    std::shared_ptr<FakeDownloader> downloader;
    engine::LogCapture log;
};

// The check goes by whole path parts: "..a/b" is a normal name, while "a/.." is refused although
// it would not leave the folder. Backslashes are refused as well, so the answer does not depend on
// which separator a system uses.
TEST(BundlePathTest, RefusesNamesThatLeaveTheFolder) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {{"a/b.txt", true},   {"Assets/Atlases/x2/ui", true}, {"..a/b", true},  {"", false},
                 {"/etc/passwd", false}, {"../x", false},            {"a/../../x", false}, {"a/..", false},
                 {"a\\..\\x", false},   {"..", false}};
    for (const auto& c : cases) EXPECT_EQ(IsSafeRelativePath(c.name), c.safe) << c.name;
    // The explicit length keeps the zero byte in the name. As a plain C string it would end there
    // and look like the harmless "a".
    EXPECT_FALSE(IsSafeRelativePath(std::string_view("a\0b", 3)));
}

TEST_F(BundleCacheTest, LocalBundleLoadsOnALaterPumpAndIsCachedByVersion) {
    const std::string url = (kBundles / "good.bundle").string();
    auto load = cache.LoadFromCacheOrDownload(url, 3);
    // Even a local file is not loaded inside the call, so callers can rely on the result never
    // being there at once.
    EXPECT_FALSE(load->IsDone());
    Pump();
    ASSERT_TRUE(load->IsDone());
    ASSERT_TRUE(load->Bundle()) << load->Error();
    EXPECT_EQ(load->Bundle()->Name(), "good");
    EXPECT_EQ(load->Bundle()->GetAllAssetNames(),
              (std::vector<std::string>{"sheets/icons.sprites.json", "texts/greeting.txt"}));
    EXPECT_TRUE(fs::exists(cache.CachedFile(url, 3)));

    // Another version of the same address is a separate copy; clearing removes them all.
    ASSERT_TRUE(LoadNow(url, 4)->Bundle());
    EXPECT_TRUE(fs::exists(cache.CachedFile(url, 4)));
    // True means that something was removed, so the second call, with nothing left, returns false.
    EXPECT_TRUE(cache.ClearCachedVersions(url));
    EXPECT_FALSE(fs::exists(cache.CachedFile(url, 3)));
    EXPECT_FALSE(fs::exists(cache.CachedFile(url, 4)));
    EXPECT_FALSE(cache.ClearCachedVersions(url));
}

TEST_F(BundleCacheTest, AssetsLoadByNameWithSubAssetsAndUnloadMarksThemDestroyed) {
    auto bundle = LoadNow((kBundles / "good.bundle").string(), 1)->Bundle();
    ASSERT_TRUE(bundle);
    auto text = bundle->LoadAssetAsync("TEXTS/greeting.txt");  // names ignore case
    auto sheet = bundle->LoadAssetWithSubAssetsAsync("sheets/icons.sprites.json");
    auto missing = bundle->LoadAssetAsync("nope");
    EXPECT_FALSE(text->IsDone());
    Pump();
    ASSERT_TRUE(text->IsDone() && sheet->IsDone() && missing->IsDone());
    auto greeting = std::dynamic_pointer_cast<TextAsset>(text->Asset());
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->Text(), "hello bundle");
    EXPECT_FALSE(missing->Asset());

    // The texture comes first and the sprites follow in sheet order, so index 2 is the second
    // sprite; its rect begins at x = 16, one 16-pixel cell in.
    ASSERT_EQ(sheet->AllAssets().size(), 4u);  // texture + three sprites
    EXPECT_TRUE(std::dynamic_pointer_cast<Texture>(sheet->Asset()));
    auto gem = std::dynamic_pointer_cast<Sprite>(sheet->AllAssets()[2]);
    ASSERT_TRUE(gem);
    EXPECT_EQ(gem->Name(), "gem");
    EXPECT_EQ(gem->Rect(), (SpriteRect{16, 0, 16, 16}));

    // With true, objects already handed out are marked as destroyed, though the shared pointers to
    // them stay valid. A request made afterwards still finishes, with no asset, so a waiting
    // caller does not hang.
    bundle->Unload(true);
    EXPECT_TRUE(bundle->Unloaded());
    EXPECT_TRUE(gem->IsDestroyed());
    EXPECT_TRUE(bundle->GetAllAssetNames().empty());
    auto late = bundle->LoadAssetAsync("texts/greeting.txt");
    Pump();
    EXPECT_TRUE(late->IsDone());
    EXPECT_FALSE(late->Asset());
}

TEST_F(BundleCacheTest, UnusedAssetsAreReleasedOnlyWhenNothingHoldsThem) {
    auto bundle = LoadNow((kBundles / "good.bundle").string(), 1)->Bundle();
    ASSERT_TRUE(bundle);
    // The resident count covers the whole process, so it is settled first and the checks below use
    // differences from it.
    UnloadUnusedAssets();  // leftovers of earlier tests
    Pump();
    const size_t before = ResidentCount();
    auto sheet = bundle->LoadAssetWithSubAssetsAsync("sheets/icons.sprites.json");
    Pump();
    std::shared_ptr<Object> kept = sheet->AllAssets()[1];  // one sprite: it holds the texture
    // The request holds the texture and the three sprites. While it lives, none of them would
    // count as unused.
    sheet.reset();
    bundle->Unload(false);
    // Unloading with false drops the bundle but leaves its four objects resident until the next
    // release.
    EXPECT_EQ(ResidentCount(), before + 4);
    // The release is queued as well: counts change at the pump, not at the call.
    auto release = UnloadUnusedAssets();
    Pump();
    EXPECT_TRUE(release->IsDone());
    EXPECT_EQ(ResidentCount(), before + 2);  // the kept sprite and its texture
    EXPECT_FALSE(kept->IsDestroyed());
    kept.reset();
    UnloadUnusedAssets();
    Pump();
    EXPECT_EQ(ResidentCount(), before);
}

TEST_F(BundleCacheTest, RefusedBundlesTouchNothingOutsideTheCache) {
    // Truncating a built bundle stands for a damaged or half-written file.
    const fs::path damaged = sandbox / "damaged.bundle";
    fs::copy_file(kBundles / "good.bundle", damaged);
    fs::resize_file(damaged, fs::file_size(damaged) / 2);
    const std::string bad[] = {damaged.string(), (kBundles / "dotdot.bundle").string(),
                               (kBundles / "link.bundle").string()};
    const char* reasons[] = {"not a readable bundle archive", "unsafe entry name \"../", "link entry \"escape\""};
    // Taken after the damaged file is made, so that the file does not count as a change.
    const auto outsideBefore = OutsideCache();
    // Three kinds of refusal: an unreadable archive, an entry name that climbs out of the folder,
    // and a link entry. Each must name its reason, log it and leave no cached file.
    for (size_t i = 0; i < 3; ++i) {
        auto load = LoadNow(bad[i], 1);
        ASSERT_TRUE(load->IsDone());
        EXPECT_FALSE(load->Bundle());
        EXPECT_NE(load->Error().find(reasons[i]), std::string::npos) << load->Error();
        EXPECT_TRUE(log.Contains(load->Error()));
        EXPECT_FALSE(fs::exists(cache.CachedFile(bad[i], 1)));
        const auto folder = cache.CachedFile(bad[i], 1).parent_path();
        EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));  // no staging file left
    }
    EXPECT_EQ(OutsideCache(), outsideBefore);
    EXPECT_FALSE(fs::exists(sandbox / "outside.txt"));
}

TEST_F(BundleCacheTest, DamagedCachedCopyIsRemovedSoTheNextStartFetchesItAgain) {
    const std::string url = "https://cdn.example/bundles/core_x2.bundle";
    const std::string good = ReadText(kBundles / "good.bundle");
    auto first = cache.LoadFromCacheOrDownload(url, 2);
    // The first pump starts the download while the progress still reads 0; the second passes on
    // the downloader's 0.5. The bundle opens on the pump after completion.
    Pump();
    ASSERT_EQ(downloader->urls.size(), 1u);
    EXPECT_FALSE(first->IsDone());
    EXPECT_FLOAT_EQ(first->Progress(), 0.0f);
    Pump();
    EXPECT_FLOAT_EQ(first->Progress(), 0.5f);
    downloader->Complete(good, true);
    Pump();
    ASSERT_TRUE(first->Bundle()) << first->Error();

    // The cached copy is damaged on disk afterwards.
    fs::resize_file(cache.CachedFile(url, 2), good.size() - 10);
    auto second = LoadNow(url, 2);
    ASSERT_TRUE(second->IsDone());
    EXPECT_FALSE(second->Bundle());
    EXPECT_NE(second->Error().find("is damaged and was removed from the cache"), std::string::npos);
    EXPECT_FALSE(fs::exists(cache.CachedFile(url, 2)));
    // The failed load does not download by itself: it removes the bad copy and reports the error.
    // The count rises to two only with the third load, which finds no copy.
    EXPECT_EQ(downloader->urls.size(), 1u);

    auto third = cache.LoadFromCacheOrDownload(url, 2);
    Pump();
    ASSERT_EQ(downloader->urls.size(), 2u);
    downloader->Complete(good, true);
    Pump();
    EXPECT_TRUE(third->Bundle());
}

TEST_F(BundleCacheTest, HalfDownloadedOrGarbledDownloadsFailAndLeaveNoFile) {
    const std::string url = "http://cdn.example/b.bundle";
    const std::string good = ReadText(kBundles / "good.bundle");
    // The wording depends on where it went wrong: a broken transfer reports the transport error,
    // while a transfer that ended well with unusable bytes reports a damaged bundle.
    struct Case {
        std::string bytes;
        bool transportOk;
        const char* error;
    } cases[] = {{good.substr(0, good.size() / 2), false, "Download of bundle http://cdn.example/b.bundle failed: connection reset"},
                 {good.substr(0, good.size() / 2), true, "Bundle http://cdn.example/b.bundle is damaged: "},
                 {"<html>not found</html>", true, "is damaged"}};
    for (const auto& c : cases) {
        auto load = cache.LoadFromCacheOrDownload(url, 1);
        Pump();
        downloader->Complete(c.bytes, c.transportOk);
        Pump();
        ASSERT_TRUE(load->IsDone());
        EXPECT_FALSE(load->Bundle());
        EXPECT_NE(load->Error().find(c.error), std::string::npos) << load->Error();
        // is_empty throws for a missing path, so this expects the address folder to exist with no
        // partial download left in it.
        EXPECT_TRUE(fs::is_empty(cache.CachedFile(url, 1).parent_path()));
    }
}

TEST_F(BundleCacheTest, PlantedLinksInTheCacheAreNotFollowed) {
    const std::string url = (kBundles / "good.bundle").string();
    const fs::path outside = sandbox / "victim";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    // The address folder is a link to a folder outside the cache.
    fs::create_directories(root);
    // CachedFile keeps one folder per address, with the versions inside it. Replacing that folder
    // by a link would send a careless write into victim.
    fs::create_directory_symlink(outside, cache.CachedFile(url, 1).parent_path());
    auto load = LoadNow(url, 1);
    ASSERT_TRUE(load->Bundle()) << load->Error();
    EXPECT_FALSE(fs::is_symlink(cache.CachedFile(url, 1).parent_path()));
    // Still just keep.txt: the bundle went into a real folder that took the link's place.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), {}), 1);
    // Clearing with a planted link again removes the link only.
    fs::remove_all(cache.CachedFile(url, 1).parent_path());
    fs::create_directory_symlink(outside, cache.CachedFile(url, 1).parent_path());
    EXPECT_TRUE(cache.ClearCachedVersions(url));
    EXPECT_EQ(ReadText(outside / "keep.txt"), "keep");
}

TEST_F(BundleCacheTest, ALinkInThePlaceOfTheCacheFolderIsMovedAsideAndItsTargetLeftAlone) {
    const std::string url = (kBundles / "good.bundle").string();
    const fs::path outside = sandbox / "victim";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    engine::EngineOptions options;
    options.dataDir = sandbox / "data";
    engine::Engine engine(options);
    // It never gets a SetRoot. With an engine alive, the root comes out as the BundleCache folder
    // in the engine's data directory, so the engine has to be created first.
    BundleCache inData;
    inData.SetDownloader(downloader);
    ASSERT_EQ(inData.Root(), sandbox / "data" / "BundleCache");
    fs::remove_all(inData.Root());
    fs::create_directory_symlink(outside, inData.Root());
    auto load = inData.LoadFromCacheOrDownload(url, 1);
    Pump();
    ASSERT_TRUE(load->IsDone());
    ASSERT_TRUE(load->Bundle()) << load->Error();
    // The link is renamed, not deleted, and a real folder takes its place.
    EXPECT_TRUE(fs::is_symlink(sandbox / "data" / "BundleCache.damaged"));
    // symlink_status looks at the entry itself; a plain status call would also accept a link to a
    // regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(inData.CachedFile(url, 1))));
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), {}), 1);
    EXPECT_EQ(ReadText(outside / "keep.txt"), "keep");
}

TEST_F(BundleCacheTest, MissingLocalFileOrUnsetFolderFailsWithAMessage) {
    auto missing = LoadNow((sandbox / "none.bundle").string(), 1);
    EXPECT_NE(missing->Error().find("was not found"), std::string::npos);
    // No engine exists in this test and no root is set, so there is no folder to use. The load
    // must still finish, with an error, instead of failing inside the call.
    BundleCache unset;
    auto load = unset.LoadFromCacheOrDownload("x.bundle", 1);
    Pump();
    EXPECT_EQ(load->Error(), "Bundle cache folder is not set");
}

// A bundle written by hand: the bundle tool refuses what these cases need.
void WriteZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    // ZIP_TRUNCATE drops an older archive at the same path, so a loop can reuse one file name for
    // its cases.
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : entries) {
        // With the last argument 0 libzip neither copies nor frees the data, and it reads it only
        // in zip_close. The strings in entries must therefore live and stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // The archive is written to disk here. A failed ASSERT leaves only this helper, not the test
    // that called it.
    ASSERT_EQ(zip_close(archive), 0);
}

TEST_F(BundleCacheTest, SheetWithASizeOfTheWrongTypeOrRangeIsRefusedAtOpenWithTheMember) {
    const std::string manifest = R"({"format": 1, "name": "odd", "assets": [{"name": "a.sprites", "type": "sprites"}]})";
    const std::string prefix = "malformed sprite sheet \"a.sprites\": ";
    // The numbers sit just outside 32 bits: 4294967297 is 2^32 + 1 and would wrap to a width of 1,
    // and -2147483649 is one below the smallest int. A silent conversion would accept both, so the
    // error must name the member.
    const std::pair<const char*, std::string> cases[] = {
        {R"({"width": "wide", "sprites": []})", "'width' is not a whole number that fits"},
        {R"({"height": [1], "sprites": []})", "'height' is not a whole number that fits"},
        {R"({"width": 4294967297, "sprites": []})", "'width' is not a whole number that fits"},
        {R"({"sprites": [{"name": "s", "rect": [0, 0, -2147483649, 1]}]})",
         "'rect' of \"s\" is not whole numbers that fit"},
        {R"({"sprites": [{"name": "s", "rect": [0, 0, 1]}]})", "a sprite without a 'rect' of four numbers"},
    };
    for (const auto& [sheet, problem] : cases) {
        const fs::path file = sandbox / "odd.bundle";
        WriteZip(file, {{"manifest.json", manifest}, {"a.sprites", sheet}});
        std::string error;
        // The sheet is checked while the bundle opens, so a bad one never shows up later as a
        // failing asset request.
        EXPECT_EQ(AssetBundle::Open(file.string(), error), nullptr) << sheet;
        EXPECT_EQ(error, prefix + problem);
    }
}

TEST_F(BundleCacheTest, ManifestsAndSheetsNestedTooDeeplyOrWithAWrappingFormatAreDamaged) {
    // 100000 levels would exhaust the stack of a parser that calls itself for each level; the
    // input has to come back as an ordinary error.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string sheetManifest = R"({"format": 1, "assets": [{"name": "a.sprites", "type": "sprites"}]})";
    const struct {
        std::string manifest;
        std::string sheet;
        std::string error;
    } cases[] = {
        {deep, "", "malformed manifest"},
        {R"({"format": 4294967297, "assets": []})", "", "manifest member 'format' is not a whole number that fits"},
        {sheetManifest, R"({"sprites": )" + deep + "}", "malformed sprite sheet \"a.sprites\": no sprite list"},
    };
    for (const auto& c : cases) {
        const fs::path file = sandbox / "deep.bundle";
        std::vector<std::pair<std::string, std::string>> entries{{"manifest.json", c.manifest}};
        // The first two cases fail in the manifest, before a sheet matters, so they get no sheet
        // entry.
        if (!c.sheet.empty()) entries.emplace_back("a.sprites", c.sheet);
        WriteZip(file, entries);
        std::string error;
        EXPECT_EQ(AssetBundle::Open(file.string(), error), nullptr) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// A picture's bytes are read once: the textures made from them (the picture's own and a sheet's)
// share them with the bundle. They stay whole while a texture holds them, also after the bundle
// unloaded and went, and go with the last holder.
TEST_F(BundleCacheTest, APictureIsSharedByItsTexturesOutlivesItsBundleAndGoesWithTheLastHolder) {
    pictures::Picture art;
    art.width = 3;
    art.height = 2;
    // Red climbs by 40 and blue falls by 30 per pixel, from (0, 200, 255) to (200, 200, 105), so
    // the six pixels differ and a swapped or moved one would show.
    for (int i = 0; i < art.width * art.height; ++i)
        art.rgba.insert(art.rgba.end(), {static_cast<uint8_t>(40 * i), 200, static_cast<uint8_t>(255 - 30 * i), 255});
    std::string png, error;
    ASSERT_TRUE(pictures::EncodePng(art, png, error)) << error;
    const fs::path file = sandbox / "shared.bundle";
    WriteZip(file, {{"manifest.json", R"({"format": 1, "assets": [{"name": "art.png", "type": "picture"},
                                                                   {"name": "a.sprites", "type": "sprites"}]})"},
                    {"art.png", png},
                    {"a.sprites", R"({"width": 3, "height": 2, "picture": "art.png",
                                      "sprites": [{"name": "s", "rect": [0, 0, 3, 2]}]})"}});
    for (const bool unloadAll : {false, true}) {
        SCOPED_TRACE(unloadAll ? "unloaded with its objects" : "unloaded alone");
        auto bundle = AssetBundle::Open(file.string(), error);
        ASSERT_TRUE(bundle) << error;
        auto sheet = bundle->LoadAssetWithSubAssetsAsync("a.sprites");
        auto own = bundle->LoadAssetAsync("art.png");
        Pump();
        // One texture and one sprite; the sprite is at index 1.
        ASSERT_EQ(sheet->AllAssets().size(), 2u);
        auto sprite = std::dynamic_pointer_cast<Sprite>(sheet->AllAssets()[1]);
        auto picture = std::dynamic_pointer_cast<Texture>(own->Asset());
        ASSERT_TRUE(sprite && sprite->GetTexture() && picture);
        ASSERT_TRUE(sprite->GetTexture()->EncodedPicture());
        // This compares pointers, not contents: both textures must hold the very same string.
        EXPECT_EQ(sprite->GetTexture()->EncodedPicture(), picture->EncodedPicture());
        // A weak pointer watches the bytes without being a holder itself, so it can show when they
        // are released.
        const std::weak_ptr<const std::string> bytes = picture->EncodedPicture();

        // From here on one holder after another goes, until the sprite, through its texture, is
        // the last to keep the bytes.
        bundle->Unload(unloadAll);
        bundle.reset();
        sheet.reset();
        own.reset();
        picture.reset();
        UnloadUnusedAssets();
        Pump();
        // Unload(true) marks the sprite as destroyed, yet in both rounds its texture still has to
        // hand out the full picture.
        EXPECT_EQ(sprite->IsDestroyed(), unloadAll);
        auto held = bytes.lock();
        ASSERT_TRUE(held) << "the sprite's texture lost its picture with the bundle";
        EXPECT_EQ(*held, png);
        pictures::Picture decoded;
        ASSERT_TRUE(pictures::DecodePng(*held, decoded, error)) << error;
        EXPECT_EQ(decoded.rgba, art.rgba);

        // The locked pointer is a holder too and would keep the bytes alive past the check below.
        held.reset();
        sprite.reset();
        // Without this release the resident objects could still hold the texture after the last
        // outside pointer is gone.
        UnloadUnusedAssets();
        Pump();
        EXPECT_TRUE(bytes.expired()) << "the picture outlived every holder";
    }
}

// Entries as they are, not deflated, so a test can find and damage their bytes in the file.
void WriteStoredZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : entries) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        // Deflate would shrink a run of one letter to almost nothing, which would leave neither
        // the text to search for nor a large file.
        ASSERT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Texts of 300 to 900 KB, each of one repeated mark, so each can be found in the file.
std::vector<std::pair<std::string, std::string>> LargeTexts(int count) {
    std::string manifest = R"({"format": 1, "name": "large", "assets": [)";
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < count; ++i) {
        const std::string name = "texts/t" + std::to_string(i) + ".txt";
        manifest += std::string(i ? ", " : "") + R"({"name": ")" + name + R"(", "type": "text"})";
        entries.emplace_back(name, std::string(static_cast<size_t>(300 + 150 * (i % 5)) * 1024, static_cast<char>('a' + i)));
    }
    entries.insert(entries.begin(), {"manifest.json", manifest + "]}"});
    return entries;
}

// A large bundle is read by several threads at once: every entry still holds its own bytes, and a
// damaged byte in any one of them is found and named, as in a bundle read by one thread.
TEST_F(BundleCacheTest, ALargeBundleReadSideBySideHoldsEveryEntryAndNamesTheDamagedOne) {
    // Nine texts make 5100 KB, or 5222400 bytes, above the 4194304 checked below.
    const auto entries = LargeTexts(9);
    const fs::path file = sandbox / "large.bundle";
    WriteStoredZip(file, entries);
    ASSERT_GT(fs::file_size(file), 4u * 1024 * 1024);  // more than one reading thread's share

    std::string error;
    auto bundle = AssetBundle::Open(file.string(), error);
    ASSERT_TRUE(bundle) << error;
    std::vector<std::shared_ptr<AssetRequest>> loads;
    // Index 0 is the manifest, which is not an asset, so the request for entry i is loads[i - 1].
    for (size_t i = 1; i < entries.size(); ++i) loads.push_back(bundle->LoadAssetAsync(entries[i].first));
    Pump();
    for (size_t i = 1; i < entries.size(); ++i) {
        auto text = std::dynamic_pointer_cast<TextAsset>(loads[i - 1]->Asset());
        ASSERT_TRUE(text) << entries[i].first;
        // A plain comparison keeps a failure from printing two texts of several hundred kilobytes.
        EXPECT_TRUE(text->Text() == entries[i].second) << entries[i].first;
    }

    const std::string bytes = ReadText(file);
    // A text near the start, one in the middle and the last one, so the damage falls in different
    // places of the file.
    for (size_t damaged : {size_t{1}, size_t{5}, entries.size() - 1}) {
        const auto& [name, data] = entries[damaged];
        // 4096 equal letters occur only in this entry's data, and the search stops at the first of
        // them, so at is where the data begins.
        const size_t at = bytes.find(data.substr(0, 4096));
        ASSERT_NE(at, std::string::npos);
        // Each round starts from the intact bytes, so exactly one entry is damaged at a time.
        std::string broken = bytes;
        // Flipping one bit in the middle leaves names and sizes as they were, so the damage shows
        // only when the content itself is verified.
        broken[at + data.size() / 2] ^= 0x01;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << broken;
        error.clear();
        EXPECT_EQ(AssetBundle::Open(file.string(), error), nullptr) << name;
        EXPECT_EQ(error, "damaged entry \"" + name + "\"");
    }
}

// A copy read ahead is taken by the load that follows, unless the file changed in between: the
// load then has the file as it is now.
TEST_F(BundleCacheTest, ACopyReadAheadIsTakenByItsLoadUnlessTheFileChangedMeanwhile) {
    const std::string url = (kBundles / "good.bundle").string();
    // Puts the copy into the cache, since there must be one for Prefetch to read.
    ASSERT_TRUE(LoadNow(url, 5)->Bundle());
    cache.Prefetch(url, 5);
    auto ahead = LoadNow(url, 5);
    ASSERT_TRUE(ahead->Bundle()) << ahead->Error();
    EXPECT_EQ(ahead->Bundle()->Name(), "good");

    cache.Prefetch(url, 5);
    // Without the wait the read could happen after the cut below, and the test would no longer
    // show a good copy read ahead being dropped for a changed file.
    cache.WaitForPrefetches();  // the good copy has been read
    const fs::path copy = cache.CachedFile(url, 5);
    fs::resize_file(copy, fs::file_size(copy) / 2);
    // Using the copy from memory would succeed here and hide the damage. The load has to notice
    // the change, read the file again and remove it.
    auto changed = LoadNow(url, 5);
    EXPECT_FALSE(changed->Bundle());
    EXPECT_NE(changed->Error().find("is damaged and was removed from the cache"), std::string::npos);
    EXPECT_FALSE(fs::exists(copy));

    // Nothing is read ahead of a copy that is not there; the load copies it in as before.
    cache.Prefetch(url, 5);
    EXPECT_TRUE(LoadNow(url, 5)->Bundle());
    EXPECT_TRUE(fs::exists(copy));
}

TEST(SchedulerTest, AThrowingStepIsDroppedAloneAndLogged) {
    engine::LogCapture log;
    Scheduler scheduler;
    int ran = 0;
    scheduler.Add([]() -> bool { throw std::runtime_error("boom"); });
    // A step returns true when it is finished: the first pump makes ran 1 and keeps the step, the
    // second makes it 2 and removes it.
    scheduler.Add([&] { return ++ran == 2; });
    scheduler.Pump();
    // The throwing step is gone after one pump, and the step added after it still ran in that same
    // pump.
    EXPECT_EQ(scheduler.Pending(), 1u);
    scheduler.Pump();
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(scheduler.Pending(), 0u);
    EXPECT_TRUE(log.Contains("Bundle step failed: boom"));
}

}  // namespace
