#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

#include "foundation/core/Delegates.h"
#include "framework/crosspromo/DUZivarOzazeve.h"

namespace Korvel::Delvmar {

// A sprite over a whole encoded (PNG) texture: rectangle 0, 0, width, height, pivot at the
// centre; null when the data is no PNG picture.
ui::SpritePtr SpriteFromWholeTexture(const std::string& name, const std::string& png);

// One entry of the strip of the maker's other games: icon, name and its store page.
class OurGameElement : public engine::Component {
public:
    static constexpr const char* kMarker = "[ANDROID ID] ";
    static constexpr const char* kMarketPrefix = "market://details?id=";

    engine::Ref<ui::Text> gameName;
    engine::Ref<ui::Image> image;
    engine::Ref<ui::Button> goToGame;

    // False (and nothing set) for a link that is not a package id.
    bool SetImageAndName(ui::SpritePtr texture, const std::string& name, const std::string& url);
    // The name without the marker, wherever it stands.
    static std::string CutName(const std::string& name);
    // Letters, digits, "." and "_" only, not empty.
    static bool IsPackageId(const std::string& link);
};

// The list of the maker's other games as the settings screen reads it; the cross-promotion
// feature serves it.
class IBannerSource {
public:
    virtual ~IBannerSource() = default;
    virtual bool DataLoaded() const = 0;
    virtual int BannersCount() const = 0;
    virtual const BannerData* Item(int index) = 0;
    // Called once when the list has loaded (never when it is loaded already).
    virtual void AddOnBannersLoaded(Block<> listener) = 0;
    virtual void LoadBanner(const BannerData* banner, Block<BannerTexturePtr> onLoad, FailBlock onFail) = 0;
};

// The settings screen: vibration, sound and music switches, the support mail, two social pages
// and the strip of the maker's other games.
class GameSettings : public engine::Component {
public:
    static constexpr const char* kSubject = "My Delvmar";

    std::string VKURL, FBURL;
    std::string supportEmail = "support@example.org";
    engine::Ref<ui::Toggle> soundToggle, musicToggle, vibroToggle;
    engine::Ref<ui::RectTransform> settingsBar;
    engine::Vector2 MenuOfflineSize{1000, 900}, MenuOnlineSize{1000, 1300};
    engine::Ref<engine::GameObject> ourGames;
    engine::Ref<ui::RectTransform> scrollView;
    engine::Ref<OurGameElement> ourGameElement;
    std::string KorvelURL;
    // The cross-promotion list: the feature's unless a test sets its own.
    IBannerSource* banners = nullptr;
    // Entries made so far, in the order their icons arrived.
    std::vector<engine::Ref<OurGameElement>> entries;

    void Start() override;

    void SwapVibroToggle(bool state);
    void SoundOnOff(bool state);
    void MusicOnOff(bool state);
    void GoToVk();
    void GoToFB();
    void GoToSite();
    void OnLoadBanner();

    // Percent-encoding of everything but letters, digits and "-._~" (a blank is "%20").
    static std::string MyEscapeURL(const std::string& url);
    // The switches of a saved "GC" list: an element with a boolean "sc" sets sound, "mc" music.
    static void ReadSoundSwitches(const nlohmann::ordered_json& list, bool& sound, bool& music);
    static std::string MailLink(const std::string& email, const std::string& version, const std::string& os,
                                const std::string& model);

private:
    void ShowStrip(bool show);
    std::unique_ptr<IBannerSource> featureBanners_;
};

}  // namespace Korvel::Delvmar
