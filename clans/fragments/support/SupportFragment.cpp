/*
 * Fills the support page with player, app, OS and device details and lets the player write a mail
 * or open the community link. OnPageStart settles the contacts first, since the labels and both
 * actions read them. Contacts set before the page starts take precedence over the core defaults.
 */
#include "clans/fragments/support/SupportFragment.h"

#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/ValidateHelper.h"
#include "foundation/intents/EmailUtils.h"
#include "foundation/intents/NativeUtils.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/crosspromo/DUZivarOzazeve.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Device.h"

namespace Clans::UI {

namespace {

// A label missing from the layout is skipped, so OnPageStart needs no check for each field.
void SetText(const engine::Ref<ui::Text>& text, std::string value) {
    if (auto* target = text.Get()) target->SetText(std::move(value));
}

std::string OrEmpty(const std::optional<std::string>& value) { return value.value_or(std::string()); }

}  // namespace

std::string SupportFragment::ShownLink(const std::string& link) {
    static const std::string kPrefix = "https://";
    std::string out = link;
    for (size_t at = out.find(kPrefix); at != std::string::npos; at = out.find(kPrefix, at)) out.erase(at, kPrefix.size());
    return out;
}

SupportFragment::Contacts SupportFragment::FromDefaults(const CoreDefaultsFeature* coreDefaults) {
    if (coreDefaults == nullptr) return {};
    // The values fill Contacts by position: id, mail, subject, link. All four are strings, so a
    // changed field order would still compile and mix them up.
    return {coreDefaults->PlayerId(), OrEmpty(coreDefaults->SupportMail()), OrEmpty(coreDefaults->SupportMailSubject()),
            OrEmpty(coreDefaults->VkSupportLink())};
}

void SupportFragment::OnPageStart() {
    Fragment::OnPageStart();
    // From here on contacts holds a value, which the dereferences below rely on. Missing defaults
    // give empty strings.
    if (!contacts) contacts = FromDefaults(FeatureStorageUtils::Get<CoreDefaultsFeature>());
    SetText(osVersionLabel, ClansLocalization::Get("CLANS_SUPPORT_ANDROID_VERSION", Modificator::DontModify));
    SetText(cloudNameLabel, ClansLocalization::Get("CLANS_SUPPORT_ANDROID_CLOUD_SAVE", Modificator::DontModify));
    SetText(playerIdText, ValidateHelper::PlayerIdToTempNick(contacts->playerId));
    SetText(gameVersionText, engine::Application::Version());
    const auto os = NativeUtils::GetOSVersion();
    // A failed query shows an empty version instead of stopping the page.
    SetText(osVersionText, os.Ok() ? os.value : std::string());
    SetText(deviceModelText, engine::Device::Model());
    SetText(vkGroupLinkText, ShownLink(contacts->groupLink));
    SetText(mailLinkText, contacts->mail);
    // The listeners hold this reference and check it on each click, so a click after the page is
    // gone does nothing. Each run of OnPageStart adds listeners again, so it should run once per
    // page.
    const engine::Ref<SupportFragment> self(this);
    for (const auto* button : {&supportButton, &mailButton}) {
        if (auto* target = button->Get()) target->onClick.AddListener([self] {
            if (auto* page = self.Get()) page->SendMail();
        });
    }
    if (auto* target = vkButton.Get()) target->onClick.AddListener([self] {
        if (auto* page = self.Get()) page->OpenVK();
    });
}

void SupportFragment::SendMail() {
    // Taken from the label, so the mail carries the id in the form the player sees. Changing that
    // text changes the mail too.
    const std::string playerId = playerIdText ? playerIdText->GetText() : std::string();
    const std::string body = EmailUtils::GenerateSupportEmailMessage(playerId, std::string());
    const Contacts given = contacts.value_or(Contacts{});
    const auto outcome = NativeUtils::SendEmail(given.mail, given.mailSubject, body);
    if (!outcome.Ok()) engine::LogWarning("SendMail: " + outcome.message);
}

void SupportFragment::OpenVK() {
    const std::string link = contacts ? contacts->groupLink : std::string();
    if (!BannerData::IsWebAddress(link)) {
        engine::LogWarning("OpenVK: the support link is not a web address; not opened");
        return;
    }
    engine::Application::OpenURL(link);
}

}  // namespace Clans::UI
