#pragma once

#include <optional>
#include <string>

#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentsController.h"
#include "platform/ui/Controls.h"

class CoreDefaultsFeature;

namespace Clans::UI {

// How to reach support: the player's id as the clans show nameless players, the app, OS and
// device, the community link and the support address, with buttons to write or open them.
class SupportFragment : public Fragment {
public:
    engine::Ref<ui::Text> osVersionLabel;
    engine::Ref<ui::Text> cloudNameLabel;
    engine::Ref<ui::Text> playerIdText;
    engine::Ref<ui::Text> gameVersionText;
    engine::Ref<ui::Text> osVersionText;
    engine::Ref<ui::Text> deviceModelText;
    engine::Ref<ui::Text> vkGroupLinkText;
    engine::Ref<ui::Text> mailLinkText;
    engine::Ref<ui::Button> supportButton;
    engine::Ref<ui::Button> vkButton;
    engine::Ref<ui::Button> mailButton;

    // Where support is reached; read from the core defaults when the page starts, unless given.
    struct Contacts {
        std::string playerId;
        std::string mail;
        std::string mailSubject;
        std::string groupLink;
    };
    std::optional<Contacts> contacts;

    FragmentKind Kind() const override { return FragmentKind::Support; }
    void OnPageStart() override;

    void SendMail();
    // Opens the community link only when it is a web address: the link comes from a file that may
    // have been downloaded.
    void OpenVK();

    // "https://" removed wherever it appears.
    static std::string ShownLink(const std::string& link);

    static Contacts FromDefaults(const CoreDefaultsFeature* coreDefaults);
};

}  // namespace Clans::UI
