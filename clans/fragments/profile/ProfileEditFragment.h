/*
 * Declares the profile editor page and its price bar. The page owns the checks and the request,
 * while the bar shows balance and price and swaps the submit button with its inactive twin as the
 * page tells it. The public references are filled by whoever builds the page, and Inject has to
 * supply the data on both classes before they start.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clans/core/config/ClanParams.h"
#include "clans/core/config/IconContainers.h"
#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/widgets/CountrySelector.h"
#include "clans/widgets/InputWidgets.h"
#include "clans/widgets/ScreenHelpers.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/ui/Controls.h"

class ClanCore;
class IGameAdapter;

namespace Clans::UI {

// The editor's price bar: the balance, the price and a submit button with an inactive twin.
class ProfileCompleteEditSubmitControl : public engine::Component {
public:
    engine::Ref<ui::Text> balance;
    std::vector<engine::Ref<ui::Text>> neededAmountTexts;
    engine::Ref<ui::Button> submitButton;
    // Held as an object and not as a button, since it is just shown or hidden.
    engine::Ref<engine::GameObject> disabledButton;

    void Inject(IGameAdapter* gameAdapter, const ClanParams* clanParams);
    ui::Button* SubmitButton() const { return submitButton.Get(); }
    bool ButtonActive() const;
    void SetButtonActive(bool value);

    void Start() override;

private:
    // Neither pointer is owned; both have to stay valid while the bar is in use.
    IGameAdapter* gameAdapter = nullptr;
    const ClanParams* clanParams = nullptr;
};

// Changes the local player's nickname, icon and country for a hard-currency price.
class ProfileEditFragment : public Fragment {
public:
    // Counted in UTF-16 units, so a character outside the basic plane uses two of the 15.
    static constexpr size_t maxNicknameLength = 15;
    // The first length at which the counter appears; shorter names show none.
    static constexpr size_t counterFrom = 13;

    engine::Ref<ui::Text> title;
    engine::Ref<ui::Image> background;
    engine::Ref<StateExtendedInputField> nameInput;
    engine::Ref<ErrorInputView> nameError;
    engine::Ref<IconEditController> editController;
    engine::Ref<ProfileCompleteEditSubmitControl> submitControl;
    engine::Ref<CountrySelector> countrySelector;
    std::vector<engine::Ref<SpritePackView>> currencyImages;

    void Inject(ClanCore* core, const SpritePack* hardCurrencyIcon, std::shared_ptr<const PredefinedIconsContainer> playerIcons,
                std::shared_ptr<const CountriesContainer> countries);

    FragmentKind Kind() const override { return FragmentKind::PlayerEdit; }
    void OnPageStart() override;

    void UpdateRequest();

private:
    void CountLength(const std::string& text);
    void CheckChanges();
    void Send();
    engine::Routine InitiateCountry(std::optional<std::string> country);

    // Not owned and null until Inject; the page's methods check it before use.
    ClanCore* core = nullptr;
};

}  // namespace Clans::UI
