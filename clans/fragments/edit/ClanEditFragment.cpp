/*
 * Runs one form that either creates a clan or edits the current one, depending on the user's role.
 * Prepare builds a draft and, for members, an untouched clone; the widgets write into the draft,
 * and the submit button is on while the draft differs from the clone and has a valid name. Submit
 * sends the draft through RunRequest, which covers the page with a loader. Success runs the outer
 * callback and closes the page, while most failures show a toast and offer a retry. Inject has to
 * come before the page starts, since the start reads the core.
 */
#include "clans/fragments/edit/ClanEditFragment.h"

#include <fmt/format.h>

#include <algorithm>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/fragments/FragmentsController.h"
#include "foundation/core/InvariantNumber.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/notifications/NotificationsFeature.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {

void SetActive(const engine::Ref<engine::GameObject>& object, bool value) {
    if (auto* target = object.Get()) target->SetActive(value);
}

std::string Localised(const std::string& key) { return ClansLocalization::Get(key, Modificator::DontModify); }

}  // namespace

// ---- submit control

bool ClanEditSubmitControl::ButtonActive() const { return submitButton && submitButton->GetGameObject()->ActiveSelf(); }

// Two objects stand for one button, and exactly one of them is meant to show. ButtonActive reads
// the state back from the live button, so there is no separate flag to keep in step.
void ClanEditSubmitControl::SetButtonActive(bool value) {
    if (auto* button = submitButton.Get()) button->GetGameObject()->SetActive(value);
    SetActive(disabledButton, !value);
}

void ClanEditSubmitControl::UpdateTexts() {
    if (gameAdapter == nullptr) return;
    if (auto* text = balance.Get()) text->SetText(gameAdapter->CurrencyAmount());
    // The price depends on isClanCreate, so that flag must be set before this call, as Prepare
    // does.
    const double amount = isClanCreate ? clanParams.createClanCost : clanParams.updateClanCost;
    const std::string cost = gameAdapter->AmountToPrettyString(amount);
    for (const auto& text : neededAmountTexts)
        if (auto* label = text.Get()) label->SetText(cost);
}

// ---- requirement stepper

void ScoreRequirementEditController::Inject(double min, double max, double step) {
    // Bounds given the wrong way round are put in order: 500 and 0 become the range 0 to 500.
    minScore = std::min(min, max);
    maxScore = std::max(min, max);
    stepScore = step;
}

void ScoreRequirementEditController::Start() {
    const engine::Ref<ScoreRequirementEditController> self(this);
    if (auto* button = prevScoreButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { Previous(); }));
    if (auto* button = nextScoreButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { Next(); }));
}

void ScoreRequirementEditController::SetScore(double value) {
    // Written as a negated range test so that NaN is refused too. A refused value leaves the old
    // score and raises no event.
    if (!(minScore <= value && value <= maxScore)) return;
    currentScore = value;
    UpdateView();
    // Raised even when the new value equals the old one.
    onScoreChanged.Invoke();
}

// The last step is cut short at the bound: from 50 with a step of 100 and a minimum of 0 it lands
// on 0.
void ScoreRequirementEditController::Previous() { SetScore(std::max(currentScore - stepScore, minScore)); }

// Cut short in the same way: 950 plus 100 with a maximum of 1000 gives 1000. Going back then leads
// to 900, not 950.
void ScoreRequirementEditController::Next() { SetScore(std::min(currentScore + stepScore, maxScore)); }

void ScoreRequirementEditController::UpdateView() {
    // Equal bounds leave nothing to choose, so both buttons go off.
    const bool range = minScore != maxScore;
    const bool prev = range && minScore < currentScore;
    const bool next = range && currentScore < maxScore;
    if (auto* button = prevScoreButton.Get()) button->SetInteractable(prev);
    if (auto* button = nextScoreButton.Get()) button->SetInteractable(next);
    if (auto* text = selectedScore.Get()) text->SetText(InvariantNumber::FormatDouble(currentScore));
    // The fade ignores the time scale, so it also runs while game time is slowed or stopped.
    auto fade = [this](const std::vector<engine::Ref<ui::Image>>& images, bool interactable) {
        for (const auto& image : images)
            if (auto* graphic = image.Get())
                tween::FadeColor(graphic, interactable ? interactableColor : notInteractableColor, fadeTime)
                    .SetIgnoreTimeScale();
    };
    fade(prevButtonImages, prev);
    fade(nextButtonImages, next);
}

// ---- form

void ClanEditFragment::Inject(ClanCore* coreValue, const ClanFullSettings& settings, Block<> onCreateOrUpdate,
                              Block<> onDelete) {
    core = coreValue;
    onClanCreateOrUpdate = std::move(onCreateOrUpdate);
    onClanDelete = std::move(onDelete);
    const std::shared_ptr<ClansConfiguration> configuration = settings.configuration;
    // The widgets get pointers to members of the configuration that share ownership of the whole
    // object, so it stays alive as long as one of them holds its part.
    if (configuration) {
        if (auto* selector = countrySelector.Get())
            selector->Setup(std::shared_ptr<const CountriesContainer>(configuration, &configuration->countries));
        if (auto* icons = iconEdit.Get())
            icons->Inject(std::shared_ptr<const PredefinedIconsContainer>(configuration, &configuration->clanIcons));
        if (auto* stepper = scoreEdit.Get())
            stepper->Inject(configuration->minScoreInviteRequirement, configuration->maxScoreInviteRequirement,
                            configuration->stepScoreInviteRequirement);
    }
    if (auto* control = submitControl.Get(); control != nullptr && core != nullptr)
        control->Inject(core->State().Game(), core->Params());
    // The view gets the address of the pack inside settings, or null when there is none, so
    // settings must outlive a view that keeps it.
    if (auto* view = scoreImage.Get()) view->SetSpritePack(settings.scoreIconPack ? &*settings.scoreIconPack : nullptr);
    for (const auto& image : currencyImages)
        if (auto* view = image.Get()) view->SetSpritePack(settings.hadrCurPack ? &*settings.hadrCurPack : nullptr);
}

void ClanEditFragment::Awake() {
    notifications = FeatureStorageUtils::Get<NotificationsFeature>();
    alerts = FeatureStorageUtils::Get<AlertsFeature>();
    const engine::Ref<ClanEditFragment> self(this);
    // The buttons are wired here, apart from the field listeners, which OnPageStart adds after the
    // draft exists.
    if (auto* control = submitControl.Get()) {
        if (auto* button = control->SubmitButton()) button->onClick.AddListener(engine::Guarded(self, [this] { Submit(); }));
    }
    if (auto* button = disbandClanButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { DisbandRequest(); }));
    if (auto* field = nameInput.Get()) {
        field->contentType = ui::InputField::ContentType::Autocorrected;
        field->SetCharacterLimit(maxNameLength);
    }
    if (auto* field = descInput.Get()) {
        field->contentType = ui::InputField::ContentType::Autocorrected;
        field->SetCharacterLimit(maxDescriptionLength);
    }
}

void ClanEditFragment::OnPageStart() {
    Fragment::OnPageStart();
    const auto* user = core != nullptr ? core->State().User().get() : nullptr;
    // Submit and DisbandRequest later use this stored role and do not ask the state again.
    role = user != nullptr ? user->Role : ClanRole::None;
    // Comes before the listeners below, so that filling the form is not taken for user input.
    Prepare(role);
    if (auto* control = submitControl.Get()) control->SetButtonActive(true);

    const engine::Ref<ClanEditFragment> self(this);
    if (auto* field = nameInput.Get()) {
        field->onValueChanged.AddListener(engine::Guarded(self, [this](const std::string& text) {
            LengthCounter(ui::Utf16Length(text), maxNameLength, nameError.Get());
            // The button follows the name as it is typed; the error text waits for the commit.
            if (auto* control = submitControl.Get(); control != nullptr && edit) {
                // A throwaway copy of the draft carries the half-typed name, so the draft itself
                // keeps its title until the edit ends.
                ClanEdit typed(edit.get());
                typed.Title = text;
                control->SetButtonActive(SubmitAllowed(typed));
            }
        }));
        field->onEndEdit.AddListener(engine::Guarded(self, [this](const std::string& text) { OnNameCommitted(text); }));
    }
    if (auto* field = descInput.Get()) {
        field->onValueChanged.AddListener(engine::Guarded(self, [this](const std::string& text) {
            LengthCounter(ui::Utf16Length(text), maxDescriptionLength, descError.Get());
        }));
        field->onEndEdit.AddListener(engine::Guarded(self, [this](const std::string& text) {
            // The description reaches the draft when its edit ends, so the button does not follow
            // it letter by letter as it does the name.
            if (edit) edit->Description = text;
            ValidityCheck();
        }));
    }
    // Switching privacy changes two toggles. The one going off is ignored, so the draft is written
    // by the one that comes on.
    auto privacy = [this, self](bool isPublic) {
        return engine::Guarded(self, [this, isPublic](bool on) {
            if (!on) return;
            if (edit) edit->IsPublic = isPublic;
            ValidityCheck();
        });
    };
    if (auto* toggle = clanPublicToggle.Get()) toggle->onValueChanged.AddListener(privacy(true));
    if (auto* toggle = clanPrivateToggle.Get()) toggle->onValueChanged.AddListener(privacy(false));
    if (auto* stepper = scoreEdit.Get()) {
        stepper->OnScoreChanged().AddListener(engine::Guarded(self, [this] {
            if (edit && scoreEdit) edit->JoinRequirement = scoreEdit->Score();
            ValidityCheck();
        }));
    }
    if (auto* icons = iconEdit.Get()) icons->OnIconChange().AddListener(engine::Guarded(self, [this] { ValidityCheck(); }));
    if (auto* selector = countrySelector.Get()) {
        selector->OnCountryChange().AddListener(engine::Guarded(self, [this](const std::string& code) {
            if (edit) edit->Country = code;
            ValidityCheck();
        }));
    }
    // An empty title means there is a name to fill in, so the field takes the focus right away.
    if (edit && edit->Title.empty()) {
        if (auto* field = nameInput.Get()) field->ActivateInputField();
    }
    // Replaces the button state set above. A new form without a name and an edit form without
    // changes both open with the button off.
    ValidityCheck();
    StartRoutine(PostInit(role));
}

void ClanEditFragment::Prepare(ClanRole roleValue) {
    const bool member = ClanRoleUtils::IsClanMember(roleValue);
    const bool admin = ClanRoleUtils::IsAdministrator(roleValue);
    const bool moderator = ClanRoleUtils::IsModerator(roleValue);
    // Somebody outside a clan is about to create one and gets both groups of rows. Within a clan,
    // these four need an administrator and the next two follow the moderator test.
    for (const auto* row : {&clanNameContainer, &clanDescContainer, &countryContainer, &privacyContainer})
        SetActive(*row, admin || !member);
    for (const auto* row : {&clanIconContainer, &entryContainer}) SetActive(*row, moderator || !member);
    SetActive(disbandClanContainer, admin);

    std::string adminId;
    const std::shared_ptr<Clans::Clan> clan = core != nullptr ? core->State().Clan() : nullptr;
    if (core != nullptr) {
        if (auto* cache = core->State().ProfileCache()) adminId = cache->LocalPlayer().Id();
    }
    if (member) {
        edit = std::make_shared<ClanEdit>(adminId, clan.get());
        // The clone must be taken before any edit, as it is what later decides whether there is
        // something to save.
        oldEdit = edit->Clone();
    } else {
        edit = std::make_shared<ClanEdit>(adminId);
        // With no clone to compare against, the test for unchanged data cannot block a new clan.
        oldEdit.reset();
    }
    if (auto* text = title.Get()) text->SetText(Localised(member ? "CLANS_EDIT_CLAN_TITLE" : "CLANS_CREATE_CLAN_TITLE"));
    for (const auto& label : submitButtonTitles)
        if (auto* text = label.Get()) text->SetText(Localised(member ? "CLANS_SAVE" : "CLANS_CREATE"));
    if (auto* control = submitControl.Get()) {
        // Set before UpdateTexts, which picks the price by it.
        control->isClanCreate = !member;
        control->UpdateTexts();
    }
    // The fields and toggles are filled silently, so their handlers do not run for values that
    // came from the draft.
    if (auto* field = nameInput.Get()) field->SetTextWithoutNotify(edit->Title);
    if (auto* field = descInput.Get()) field->SetTextWithoutNotify(edit->Description);
    if (auto* toggle = clanPublicToggle.Get()) toggle->SetIsOnWithoutNotify(edit->IsPublic);
    if (auto* toggle = clanPrivateToggle.Get()) toggle->SetIsOnWithoutNotify(!edit->IsPublic);
    if (auto* icons = iconEdit.Get()) icons->SetIcon(edit->Icon);
    // Set before the subscriptions: the stepper's event reaches nobody yet.
    if (auto* stepper = scoreEdit.Get()) stepper->SetScore(member ? edit->JoinRequirement : 0);
}

engine::Routine ClanEditFragment::PostInit(ClanRole roleValue) {
    // Prepare shows the name row together with the country row, so a form without them needs
    // neither the selector nor name errors.
    if (!countryContainer || !countryContainer->ActiveSelf()) co_return;
    co_await engine::WaitForEndOfFrame();
    std::optional<std::string> country;
    // An administrator sees the clan's country. The other user who can see this row is a creator,
    // for whom the player's own country is offered.
    if (ClanRoleUtils::IsAdministrator(roleValue)) {
        if (const auto clan = core != nullptr ? core->State().Clan() : nullptr) country = clan->Country();
    } else if (core != nullptr) {
        if (auto* cache = core->State().ProfileCache()) country = cache->LocalPlayer().Country();
    }
    if (auto* selector = countrySelector.Get()) selector->Initiate(country);
    // Held back until here so that a blank form does not open with an error. Nothing is checked
    // again at this point, so a message appears with the next check.
    canShowErrors = true;
    if (auto* field = nameInput.Get()) field->UpdateVisualState();
}

void ClanEditFragment::ValidityCheck() {
    auto* control = submitControl.Get();
    auto setActive = [control](bool value) {
        if (control != nullptr) control->SetButtonActive(value);
    };
    // An unchanged draft has nothing to save, so the button goes off and old messages are cleared.
    if (oldEdit && edit && ClanEdit::Equals(oldEdit.get(), edit.get())) {
        if (auto* view = nameError.Get()) view->SetIsError(false);
        if (auto* view = descError.Get()) view->SetIsError(false);
        setActive(false);
        return;
    }
    // A missing draft is checked as an empty name.
    const auto key = ValidateHelper::GetClanNameValidationError(edit ? edit->Title : std::string());
    if (key) {
        // No clan without a name: the button stays off before errors may be shown too.
        setActive(false);
        if (auto* view = nameError.Get(); view != nullptr && canShowErrors) {
            view->SetErrorMessage(Localised(*key));
            view->SetIsError(true);
        }
    } else {
        // A valid name is enough to switch the button on; the description has no rule of its own
        // here.
        setActive(true);
        if (auto* view = nameError.Get()) view->SetIsError(false);
    }
    // Takes down the length counter that typing may have left, since LengthCounter uses the same
    // view.
    if (auto* view = descError.Get()) view->SetIsError(false);
}

// The error view doubles as a length counter, and a short text switches it off.
void ClanEditFragment::LengthCounter(size_t length, int maximum, ErrorInputView* view) {
    if (view == nullptr) return;
    // With a maximum of 30 and a margin of 5 the counter starts at 25 and reads 25/30. The floor
    // of 0 covers a margin larger than the maximum, where the counter shows from the first
    // character.
    if (static_cast<long long>(length) < std::max(0, maximum - counterMargin)) {
        view->SetIsError(false);
        return;
    }
    view->SetErrorMessage(fmt::format("{}/{}", length, maximum));
    view->SetIsError(true);
}

void ClanEditFragment::OnNameCommitted(const std::string& text) {
    if (edit) edit->Title = text;
    ValidityCheck();
    auto* control = submitControl.Get();
    auto* content = contentRectTransform.Get();
    // ValidityCheck has just set the button, so its state tells whether the name was accepted. The
    // content then moves to the offset for the full settings and keeps its x.
    if (control != nullptr && control->ButtonActive() && content != nullptr) {
        tween::MoveAnchored(content, {content->AnchoredPosition().x, fullSettingsOffset}, transitionStep)
            .SetEase(tween::Ease::InOutQuad);
    }
}

// Applies the two conditions of ValidityCheck without touching a view, so it can judge a draft
// that is not committed. A rule added to one belongs in the other too.
bool ClanEditFragment::SubmitAllowed(const ClanEdit& candidate) const {
    if (oldEdit && ClanEdit::Equals(oldEdit.get(), &candidate)) return false;
    return !ValidateHelper::GetClanNameValidationError(candidate.Title).has_value();
}

void ClanEditFragment::Submit() {
    if (!edit) return;
    // A press can come before the field's end of edit: the name is what the field shows.
    if (auto* field = nameInput.Get(); field != nullptr && clanNameContainer && clanNameContainer->ActiveSelf())
        edit->Title = field->GetText();
    // Checked again because the title may have changed on the line above, after the button was
    // last updated.
    if (!SubmitAllowed(*edit)) return;
    // The role chooses the request, just as it chose between the edit and the create form in
    // Prepare.
    if (ClanRoleUtils::IsClanMember(role)) UpdateRequest();
    else CreateRequest();
}

void ClanEditFragment::RunRequest(const std::function<void(Block<>, FailBlock)>& request, Block<> onSuccess,
                                  FailBlock onFail) {
    // The loader covers the form during the delay as well, before the request has started.
    ShowLoader("", background ? background->color : engine::Color::White());
    const engine::Ref<ClanEditFragment> self(this);
    // The callbacks are captured by value, as they run long after this function has returned. A
    // page disposed during the delay sends nothing.
    tween::DelayedCall(GetGameObject(), loaderDelay, engine::Guarded(self, [this, request, onSuccess, onFail] {
        if (!Disposed()) request(onSuccess, onFail);
    }));
}

void ClanEditFragment::Toast(const char* key) {
    if (notifications != nullptr) notifications->ShowNotification(Notification(NotificationType::Warning, Localised(key)));
}

void ClanEditFragment::CreateRequest() {
    if (core == nullptr || !edit) return;
    const engine::Ref<ClanEditFragment> self(this);
    // The draft is read when the delayed call runs, not when the button is pressed.
    RunRequest([this](Block<> ok, FailBlock fail) { core->CreateClanRequest(*edit, std::move(ok), std::move(fail)); },
               engine::Guarded(self, [this] {
                   // A page that has been closed in the meantime does not run the outer callback.
                   if (Disposed()) return;
                   // The callback runs before the page closes, while the form still exists.
                   DelegateUtils::SafeInvoke(onClanCreateOrUpdate);
                   CloseRequest();
               }),
               [self](int64_t code, const std::string& message) {
                   // The handler holds a reference to the page instead of this, so the failure is
                   // logged even if the page is gone.
                   engine::LogInfo(fmt::format("Create error: {}; {}.", code, message));
                   if (auto* page = self.Get(); page != nullptr && !page->Disposed()) {
                       page->HideLoader();
                       // For this code the loader goes away and the form stays as it was, with no
                       // toast and no retry.
                       if (code == -200) return;
                       page->Toast("CLANS_NOTIF_ERROR_CREATE_CLAN");
                       // The retry goes through the whole path again, with the loader, the delay
                       // and the draft as it then stands.
                       page->ShowError(engine::Guarded(self, [page] { page->CreateRequest(); }));
                   }
               });
}

void ClanEditFragment::UpdateRequest() {
    if (core == nullptr || !edit) return;
    const engine::Ref<ClanEditFragment> self(this);
    // Sends the whole draft, including fields whose rows are hidden for this role; those keep the
    // values Prepare loaded.
    RunRequest([this](Block<> ok, FailBlock fail) { core->UpdateClanRequest(*edit, std::move(ok), std::move(fail)); },
               engine::Guarded(self, [this] {
                   if (Disposed()) return;
                   DelegateUtils::SafeInvoke(onClanCreateOrUpdate);
                   CloseRequest();
               }),
               [self](int64_t code, const std::string& message) {
                   engine::LogInfo(fmt::format("Update error: {}; {}.", code, message));
                   if (auto* page = self.Get(); page != nullptr && !page->Disposed()) {
                       // Each failure here gets the toast and the retry, with no code singled out
                       // as in CreateRequest.
                       page->Toast("CLANS_NOTIF_ERROR_UPDATE_CLAN");
                       page->HideLoader();
                       page->ShowError(engine::Guarded(self, [page] { page->UpdateRequest(); }));
                   }
               });
}

void ClanEditFragment::DisbandRequest() {
    // Prepare shows the disband row to administrators alone, and the same rule is applied here
    // before the question is asked.
    if (!ClanRoleUtils::IsAdministrator(role)) return;
    const engine::Ref<ClanEditFragment> self(this);
    auto accept = engine::Guarded(self, [this] { DisbandClanRequest(); });
    // The request hangs on the alert's accept action. Without the alerts feature there is no
    // question and nothing is disbanded.
    if (alerts != nullptr) alerts->AddAlert(AlertsBuilder::CreateDestroyClanAlert(accept, nullptr));
}

// Sends the deletion without asking, so a new caller has to get the user's consent first, as
// DisbandRequest does.
void ClanEditFragment::DisbandClanRequest() {
    if (core == nullptr) return;
    const engine::Ref<ClanEditFragment> self(this);
    RunRequest([this](Block<> ok, FailBlock fail) { core->DeleteClan(std::move(ok), std::move(fail)); },
               engine::Guarded(self, [this] {
                   if (Disposed()) return;
                   // A separate callback from the one for create and update, so the opener can
                   // tell that the clan is gone.
                   DelegateUtils::SafeInvoke(onClanDelete);
                   CloseRequest();
               }),
               [self](int64_t code, const std::string& message) {
                   engine::LogInfo(fmt::format("Disband error: {}; {}", code, message));
                   if (auto* page = self.Get(); page != nullptr && !page->Disposed()) {
                       page->Toast("CLANS_NOTIF_ERROR_DISBAND_CLAN");
                       page->HideLoader();
                       // The repeat disbands again without asking again.
                       page->ShowError(engine::Guarded(self, [page] { page->DisbandClanRequest(); }));
                   }
               });
}

void FragmentsController::ShowClanEdit(Block<> onCreateOrUpdate, Block<> onClanDelete) {
    auto* config = Config();
    // No configuration means no page, and the call then ends without running either callback.
    Fragment* page = config != nullptr ? CreatePage(config->fragments.ClanEdit()) : nullptr;
    if (page == nullptr) return;
    // The form is injected before it is added, so the core and settings are in place when the page
    // starts.
    if (auto* form = dynamic_cast<ClanEditFragment*>(page); form != nullptr && Settings() != nullptr)
        form->Inject(Core(), *Settings(), std::move(onCreateOrUpdate), std::move(onClanDelete));
    AddFragment(page);
}

}  // namespace Clans::UI
