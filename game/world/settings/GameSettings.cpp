/*
 * Runs the settings screen: it restores the sound, music and vibration switches, prepares a
 * support mail link, and fills a strip with links to other games. Start does the setup in order,
 * first the shared flags in GameSettingsData, then the toggles, then the toggle listeners, and
 * last the banner strip. From then on the toggle handlers write the player's changes back to those
 * flags. Banners arrive through IBannerSource, either at once or by its loaded event, and each
 * icon that comes in becomes one strip entry. The strip stays hidden until the first entry exists.
 */
#include "game/world/settings/GameSettings.h"

#include <cctype>
#include <memory>
#include <utility>

#include "framework/core/FeatureStorageUtils.h"
#include "framework/vibration/VibrationFeature.h"
#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "platform/engine/Application.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/pictures/Png.h"

namespace Korvel::Delvmar {

using Json = nlohmann::ordered_json;

// Wraps the PNG bytes in a sprite that covers the whole picture, with its pivot in the centre. The
// picture keeps its own copy of the encoded bytes, so the caller's string may go away. Returns
// null when no positive size can be read.
ui::SpritePtr SpriteFromWholeTexture(const std::string& name, const std::string& png) {
    int width = 0, height = 0;
    if (!pictures::PngSize(png, width, height) || width <= 0 || height <= 0) return nullptr;
    auto picture = std::make_shared<ui::SpritePicture>();
    picture->name = name;
    picture->width = width;
    picture->height = height;
    picture->encoded = std::make_shared<const std::string>(png);
    auto sprite = std::make_shared<ui::Sprite>();
    sprite->name = name;
    sprite->rect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    sprite->pivot = {0.5f, 0.5f};
    sprite->picture = std::move(picture);
    return sprite;
}

namespace {

// Forwards the banner calls to the feature, so GameSettings depends on the interface alone. It
// does not own the feature, which must outlive it.
class FeatureBanners : public IBannerSource {
public:
    explicit FeatureBanners(DUZivarOzazeve* feature) : feature_(feature) {}
    bool DataLoaded() const override { return feature_->DataLoaded(); }
    int BannersCount() const override { return feature_->BannersCount(); }
    const BannerData* Item(int index) override { return feature_->Item(index); }
    void AddOnBannersLoaded(Block<> listener) override { feature_->AddOnBannersLoaded(std::move(listener)); }
    void LoadBanner(const BannerData* banner, Block<BannerTexturePtr> onLoad, FailBlock onFail) override {
        feature_->LoadBanner(banner, std::move(onLoad), std::move(onFail));
    }

private:
    DUZivarOzazeve* feature_;
};

}  // namespace

// Removes the first occurrence of the marker and joins what stood on either side; a name without
// it comes back unchanged.
std::string OurGameElement::CutName(const std::string& name) {
    const std::string marker = kMarker;
    const size_t at = name.find(marker);
    if (at == std::string::npos) return name;
    return name.substr(0, at) + name.substr(at + marker.size());
}

// Accepts a non-empty string of letters, digits, dots and underscores. "com.example.game" passes,
// while a full web address fails at its colon, so it can't end up behind the market prefix.
bool OurGameElement::IsPackageId(const std::string& link) {
    if (link.empty()) return false;
    for (const char c : link)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') return false;
    return true;
}

// The link is checked before anything is touched: on false the entry keeps its old name, picture
// and button action.
bool OurGameElement::SetImageAndName(ui::SpritePtr texture, const std::string& name, const std::string& url) {
    if (!IsPackageId(url)) return false;
    if (gameName) gameName->SetText(CutName(name));
    if (goToGame) {
        const std::string link = kMarketPrefix + url;
        goToGame->onClick.AddListener([link] { engine::Application::OpenURL(link); });
    }
    if (image) image->SetSprite(std::move(texture));
    return true;
}

// Percent-encodes each byte outside the unreserved set, so a multi-byte UTF-8 character becomes
// several escapes. A line feed (0x0A) has high half 0 and low half 10, which gives "%0A".
std::string GameSettings::MyEscapeURL(const std::string& url) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : url) {
        // Without the cast a negative char would be an invalid argument to isalnum and a bad index
        // into the hex digits.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

std::string GameSettings::MailLink(const std::string& email, const std::string& version, const std::string& os,
                                   const std::string& model) {
    // Version "1.2" starts the escaped body as "Game%20version%3A%201.2%0A%20%0D".
    const std::string body = "Game version: " + version + "\n \r" + os + "\n \r" + model;
    return "mailto:" + email + "?subject=" + MyEscapeURL(kSubject) + "&body=" + MyEscapeURL(body);
}

// Later entries win, and a missing or non-boolean value leaves the caller's value alone. Starting
// from true and true, [{"sc":false},{"mc":false},{"sc":true}] ends with sound on and music off.
void GameSettings::ReadSoundSwitches(const Json& list, bool& sound, bool& music) {
    if (!list.is_array()) return;
    for (const auto& e : list) {
        if (!e.is_object()) continue;
        if (auto it = e.find("sc"); it != e.end() && it->is_boolean()) sound = it->get<bool>();
        if (auto it = e.find("mc"); it != e.end() && it->is_boolean()) music = it->get<bool>();
    }
}

void GameSettings::Start() {
    auto* vibration = FeatureStorageUtils::Get<VibrationFeature>();
    GameSettingsData::vibrationFeature = vibration;
    // Without the vibration feature the toggle shows off and can't be pressed.
    if (vibroToggle) {
        vibroToggle->SetIsOnWithoutNotify(vibration != nullptr && vibration->Enable());
        vibroToggle->SetInteractable(vibration != nullptr);
    }
    GameSettingsData::vibration = vibration != nullptr && vibration->Enable();

    KorvelURL = MailLink(supportEmail, engine::Application::Version(), engine::Device::OperatingSystem(),
                         engine::Device::Model());

    // Both default to on before the save is read, because ReadSoundSwitches overwrites just what
    // it finds.
    GameSettingsData::music = true;
    GameSettingsData::sound = true;
    if (soundToggle) soundToggle->SetIsOnWithoutNotify(true);
    if (musicToggle) musicToggle->SetIsOnWithoutNotify(true);
    ReadSoundSwitches(Save::SaveCreator::GetLoadData("GC"), GameSettingsData::sound, GameSettingsData::music);
    if (soundToggle) soundToggle->SetIsOnWithoutNotify(GameSettingsData::sound);
    if (musicToggle) musicToggle->SetIsOnWithoutNotify(GameSettingsData::music);
    // The toggles were set without notifying: the mixer hears the restored music switch here.
    Managers::EventManager::MuteMusicEvent();

    // The listeners hold a checked reference, since a toggle or banner callback may come after
    // this screen is destroyed.
    const engine::Ref<GameSettings> self(this);
    if (soundToggle) soundToggle->onValueChanged.AddListener([self](bool on) { if (self) self->SoundOnOff(on); });
    if (musicToggle) musicToggle->onValueChanged.AddListener([self](bool on) { if (self) self->MusicOnOff(on); });
    if (vibroToggle) vibroToggle->onValueChanged.AddListener([self](bool on) { if (self) self->SwapVibroToggle(on); });

    if (!engine::Application::InternetReachable()) {
        ShowStrip(false);
        return;
    }
    // A source set beforehand is kept. Otherwise featureBanners_ owns the adapter and banners
    // merely points at it, so the two must live equally long.
    if (banners == nullptr) {
        if (auto* feature = FeatureStorageUtils::Get<DUZivarOzazeve>()) {
            featureBanners_ = std::make_unique<FeatureBanners>(feature);
            banners = featureBanners_.get();
        }
    }
    if (banners == nullptr) {
        ShowStrip(false);
        return;
    }
    // A list loaded already (also an empty one) is shown now: its loaded event has passed.
    if (banners->DataLoaded()) {
        OnLoadBanner();
        return;
    }
    banners->AddOnBannersLoaded([self] {
        if (self) self->OnLoadBanner();
    });
}

// Bar size and strip visibility change together, so the bar has room for the strip exactly when it
// is shown.
void GameSettings::ShowStrip(bool show) {
    if (settingsBar) settingsBar->SetSizeDelta(show ? MenuOnlineSize : MenuOfflineSize);
    if (ourGames) ourGames->SetActive(show);
}

void GameSettings::OnLoadBanner() {
    ShowStrip(false);
    if (banners == nullptr || banners->BannersCount() == 0) return;
    // The strip shows with its first entry: banners whose icons never come leave no empty box.
    const engine::Ref<GameSettings> self(this);
    for (int i = 0; i < banners->BannersCount(); ++i) {
        const BannerData* banner = banners->Item(i);
        if (banner == nullptr) continue;
        // Copied because the callback may run later and should not rely on the banner still being
        // there.
        const std::string name = banner->name, link = banner->link;
        banners->LoadBanner(
            banner,
            [self, name, link](BannerTexturePtr texture) {
                // Checking the link before instantiating avoids creating an entry that
                // SetImageAndName would then refuse.
                if (!self || !self->ourGameElement || !OurGameElement::IsPackageId(link)) return;
                engine::GameObject* parent = self->scrollView ? self->scrollView->GetGameObject() : nullptr;
                auto* entry = engine::Instantiate(self->ourGameElement.Get(), parent);
                entry->GetGameObject()->SetActive(true);
                // A null texture still yields an entry, with its name and link but no sprite.
                const auto sprite = texture ? SpriteFromWholeTexture(name, texture->data) : nullptr;
                entry->SetImageAndName(sprite, name, link);
                self->entries.emplace_back(entry);
                if (self->entries.size() == 1) self->ShowStrip(true);
            },
            nullptr);
    }
}

void GameSettings::SwapVibroToggle(bool state) {
    if (GameSettingsData::vibrationFeature != nullptr) GameSettingsData::vibrationFeature->SetEnable(state);
    // The flag can be true only while the feature exists, matching what Start sets.
    GameSettingsData::vibration = state && GameSettingsData::vibrationFeature != nullptr;
}

void GameSettings::SoundOnOff(bool state) { GameSettingsData::sound = state; }

void GameSettings::MusicOnOff(bool state) {
    // Set before the event is raised, so its handlers already read the new value.
    GameSettingsData::music = state;
    Managers::EventManager::MuteMusicEvent();
}

void GameSettings::GoToVk() { engine::Application::OpenURL(VKURL); }
void GameSettings::GoToFB() { engine::Application::OpenURL(FBURL); }
// Opens the mail link built in Start, not a web page.
void GameSettings::GoToSite() { engine::Application::OpenURL(KorvelURL); }

}  // namespace Korvel::Delvmar
