/*
 * Runs the editor page, from showing the local player's data to sending the changed data. Inject
 * hands over the core, icons, countries and currency pack; OnPageStart then fills the widgets and
 * attaches listeners that lead to CheckChanges, which validates the name and decides whether the
 * submit button or its inactive twin is shown. A press goes through UpdateRequest, which shows the
 * loader, to Send, which issues the request and either closes the page or offers a retry.
 * Callbacks that may arrive late hold a reference to the page and check that it still exists.
 */
#include "clans/fragments/profile/ProfileEditFragment.h"

#include <fmt/format.h>

#include "clans/core/ClanCore.h"
#include "clans/fragments/profile/PackViews.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/core/model/ValidateHelper.h"
#include "framework/core/GameInterfaces.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/InputField.h"

namespace Clans::UI {

void ProfileCompleteEditSubmitControl::Inject(IGameAdapter* adapter, const ClanParams* params) {
    gameAdapter = adapter;
    clanParams = params;
}

bool ProfileCompleteEditSubmitControl::ButtonActive() const {
    return submitButton && submitButton->GetGameObject()->ActiveSelf();
}

// Shows one of the two buttons and hides the other. Either may be unset, and is then skipped.
void ProfileCompleteEditSubmitControl::SetButtonActive(bool value) {
    if (auto* button = submitButton.Get()) button->GetGameObject()->SetActive(value);
    if (auto* twin = disabledButton.Get()) twin->SetActive(!value);
}

// Writes the balance and the price once, so Inject has to come first: without an adapter the texts
// stay as built. Without clan parameters the price is formatted from 0.
void ProfileCompleteEditSubmitControl::Start() {
    if (gameAdapter == nullptr) return;
    if (auto* text = balance.Get()) text->SetText(gameAdapter->CurrencyAmount());
    const std::string price = gameAdapter->AmountToPrettyString(clanParams != nullptr ? clanParams->updatePlayerCost : 0);
    for (const auto& text : neededAmountTexts) {
        if (auto* target = text.Get()) target->SetText(price);
    }
}

void ProfileEditFragment::Inject(ClanCore* coreValue, const SpritePack* hardCurrencyIcon,
                                 std::shared_ptr<const PredefinedIconsContainer> playerIcons,
                                 std::shared_ptr<const CountriesContainer> countries) {
    core = coreValue;
    if (auto* editor = editController.Get()) editor->Inject(std::move(playerIcons));
    // The control keeps the address of the core's parameters, so the core has to outlive the page.
    if (auto* control = submitControl.Get(); control != nullptr && core != nullptr) control->Inject(core->State().Game(), &core->Params());
    if (auto* selector = countrySelector.Get()) selector->Inject(std::move(countries));
    for (const auto& view : currencyImages) {
        ShowPack(view.Get(), hardCurrencyIcon);
    }
}

void ProfileEditFragment::OnPageStart() {
    Fragment::OnPageStart();
    const engine::Ref<ProfileEditFragment> self(this);
    if (auto* control = submitControl.Get()) {
        // Nothing has been changed yet, so the page opens with the inactive twin. It also stays
        // that way when there is no profile cache and the method returns early below.
        control->SetButtonActive(false);
        if (auto* button = control->SubmitButton()) button->onClick.AddListener(engine::Guarded(self, [this] { UpdateRequest(); }));
    }
    PlayerProfileCache* cache = core != nullptr ? core->State().ProfileCache() : nullptr;
    if (cache == nullptr) return;
    LocalPlayerProfile& local = cache->LocalPlayer();
    if (auto* field = nameInput.Get()) {
        field->contentType = ui::InputField::ContentType::Autocorrected;
        field->onValueChanged.AddListener(engine::Guarded(self, [this](const std::string& text) { CountLength(text); }));
        field->onEndEdit.AddListener(engine::Guarded(self, [this](const std::string&) { CheckChanges(); }));
        field->SetCharacterLimit(maxNicknameLength);
        field->SetText(local.Nickname());
        // Called directly so that the counter is right for the stored nickname, whether or not
        // SetText notifies the listener.
        CountLength(field->GetText());
    }
    if (auto* editor = editController.Get()) {
        const auto icon = local.Icon();
        // The editor works on a copy. With the profile's own icon it could alter the very object
        // that CheckChanges compares against, and a change would go unnoticed.
        editor->SetIcon(icon ? icon->Clone() : nullptr);
        editor->OnIconChange().AddListener(engine::Guarded(self, [this] { CheckChanges(); }));
    }
    if (auto* selector = countrySelector.Get()) {
        selector->OnCountryChange().AddListener(engine::Guarded(self, [this](const std::string&) { CheckChanges(); }));
    }
    StartRoutine(InitiateCountry(local.Country()));
}

// Sets the selector's starting country at the end of the frame. The country is taken by value, so
// the coroutine has its own copy after the wait, and the page may have been disposed by then.
engine::Routine ProfileEditFragment::InitiateCountry(std::optional<std::string> country) {
    co_await engine::WaitForEndOfFrame();
    if (Disposed()) co_return;
    if (auto* selector = countrySelector.Get()) selector->Initiate(country);
}

// Uses the error view as a length counter, counting UTF-16 units. With 12 units the view is
// cleared; with 13 it shows "13/15".
void ProfileEditFragment::CountLength(const std::string& text) {
    auto* error = nameError.Get();
    if (error == nullptr) return;
    const size_t length = ui::Utf16Length(text);
    if (length < counterFrom) {
        error->SetIsError(false);
        return;
    }
    error->SetErrorMessage(fmt::format("{}/{}", length, maxNicknameLength));
    error->SetIsError(true);
}

// Runs when name editing ends and when the icon or country changes. An invalid name shows its
// message and blocks submitting; otherwise the button is live only if something differs from the
// stored profile. Clearing the error also removes the counter, so a valid name of 14 units shows
// "14/15" while being typed and nothing afterwards.
void ProfileEditFragment::CheckChanges() {
    auto* control = submitControl.Get();
    PlayerProfileCache* cache = core != nullptr ? core->State().ProfileCache() : nullptr;
    if (control == nullptr || cache == nullptr) return;
    const std::string text = nameInput ? nameInput->GetText() : std::string();
    if (const auto problem = ValidateHelper::GetPlayerNameValidationError(text)) {
        if (auto* error = nameError.Get()) {
            error->SetErrorMessage(ClansLocalization::Get(*problem, Modificator::DontModify));
            error->SetIsError(true);
        }
        control->SetButtonActive(false);
        return;
    }
    if (auto* error = nameError.Get()) error->SetIsError(false);
    LocalPlayerProfile& local = cache->LocalPlayer();
    const std::optional<std::string> selected = countrySelector ? countrySelector->Selected() : std::nullopt;
    const auto icon = editController ? editController->GetIcon() : nullptr;
    const bool same = text == local.Nickname() && selected == local.Country() && Icon::Equals(icon, local.Icon());
    control->SetButtonActive(!same);
}

// Also the entry point for a retry. The loader comes up first and the request follows after
// loaderDelay.
void ProfileEditFragment::UpdateRequest() {
    ShowLoader(std::string(), background ? background->GetColor() : Color{});
    tween::DelayedCall(GetGameObject(), loaderDelay, engine::Guarded(engine::Ref<ProfileEditFragment>(this), [this] { Send(); }));
}

void ProfileEditFragment::Send() {
    if (Disposed() || core == nullptr) return;
    const engine::Ref<ProfileEditFragment> self(this);
    // The widgets are read at sending time, so a retry sends what they hold then. A missing
    // country is sent as an empty string.
    const std::string nickname = nameInput ? nameInput->GetText() : std::string();
    const auto icon = editController ? editController->GetIcon() : nullptr;
    const std::string country = countrySelector ? countrySelector->Selected().value_or(std::string()) : std::string();
    core->UpdatePlayerRequest(
        nickname, icon, country,
        [self] {
            if (auto* page = self.Get(); page != nullptr && !page->Disposed()) page->CloseRequest();
        },
        [self](int code, const std::string& message) {
            engine::LogInfo(fmt::format("OnUpdateFailed: {}; {}", code, message));
            auto* page = self.Get();
            if (page == nullptr || page->Disposed()) return;
            tween::DelayedCall(page->GetGameObject(), loaderDelay, engine::Guarded(self, [page, self, code] {
                if (page->Disposed()) return;
                page->HideLoader();
                // For this code the loader is taken away and the player stays on the page without
                // an error prompt.
                if (code == -200) return;
                page->ShowError([self] {
                    if (auto* alive = self.Get()) alive->UpdateRequest();
                });
            }));
        });
}

}  // namespace Clans::UI
