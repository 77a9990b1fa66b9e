/*
 * Declares the clan form and the two controls it embeds: the submit bar and the score stepper. The
 * objects behind the public refs are built by EditTemplates::BuildClanEditPage, which also fills
 * those refs. Inject then hands over the services, the clan settings and the callbacks, so layout
 * and data arrive separately. The stepper reports changes through an event, while the submit bar
 * exposes its button for a listener.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clans/core/config/ClanParams.h"
#include "clans/core/model/ClanEdit.h"
#include "clans/core/model/ClanRole.h"
#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/widgets/CountrySelector.h"
#include "clans/widgets/InputWidgets.h"
#include "clans/widgets/ScreenHelpers.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/ui/Controls.h"

class ClanCore;
class IGameAdapter;
class NotificationsFeature;
class AlertsFeature;

namespace Clans {
class ClanFullSettings;
}

namespace Clans::UI {

// The submit button of the clan form with its disabled twin, the player's balance and the cost.
class ClanEditSubmitControl : public engine::Component {
public:
    bool isClanCreate = false;
    engine::Ref<ui::Text> balance;
    // BuildSubmitControl adds two entries, one on the live button and one on its disabled twin, so
    // a new cost has to be written to both.
    std::vector<engine::Ref<ui::Text>> neededAmountTexts;
    engine::Ref<ui::Button> submitButton;
    engine::Ref<engine::GameObject> disabledButton;
    // Not owned, and null until Inject has run.
    IGameAdapter* gameAdapter = nullptr;
    ClanParams clanParams;

    // Only stores the values. The texts are refreshed by Start, so an Inject that comes after
    // Start needs its own UpdateTexts call to show.
    void Inject(IGameAdapter* game, ClanParams params) {
        gameAdapter = game;
        clanParams = std::move(params);
    }
    ui::Button* SubmitButton() const { return submitButton.Get(); }
    bool ButtonActive() const;
    void SetButtonActive(bool value);
    // Balance and cost texts.
    void UpdateTexts();

    void Start() override { UpdateTexts(); }
};

// A stepper for the score a player needs to join.
class ScoreRequirementEditController : public engine::Component {
public:
    static constexpr float fadeTime = 0.2f;

    engine::Ref<ui::Button> prevScoreButton;
    engine::Ref<ui::Button> nextScoreButton;
    engine::Ref<ui::Text> selectedScore;
    std::vector<engine::Ref<ui::Image>> prevButtonImages;
    std::vector<engine::Ref<ui::Image>> nextButtonImages;
    engine::Color interactableColor = engine::Color::White();
    // White at about half opacity: 128 / 255 is roughly 0.5.
    engine::Color notInteractableColor{1, 1, 1, 128.0f / 255.0f};
    // Range and step stay 0 until Inject supplies them; the template does not set them.
    double minScore = 0;
    double maxScore = 0;
    double stepScore = 0;
    double currentScore = 0;
    ui::Event<> onScoreChanged;

    void Inject(double min, double max, double step);
    double Score() const { return currentScore; }
    // Ignored outside the bounds.
    void SetScore(double value);
    // Returned by reference, so a caller adds its listener to the stepper's own event and not to a
    // copy.
    ui::Event<>& OnScoreChanged() { return onScoreChanged; }
    void Previous();
    void Next();

    void Start() override;

private:
    void UpdateView();
};

// The clan form: create a clan, or edit (moderator: icon and requirement) and disband it.
class ClanEditFragment : public Fragment {
public:
    static constexpr int maxNameLength = 25;
    static constexpr int maxDescriptionLength = 255;
    static constexpr int counterMargin = 10;

    // Each container is a whole row of the form's column, so switching one off hides its title and
    // controls together and lets the rows below move up.
    engine::Ref<engine::GameObject> clanNameContainer;
    engine::Ref<engine::GameObject> clanDescContainer;
    engine::Ref<engine::GameObject> clanIconContainer;
    engine::Ref<engine::GameObject> countryContainer;
    engine::Ref<engine::GameObject> entryContainer;
    engine::Ref<engine::GameObject> privacyContainer;
    engine::Ref<engine::GameObject> disbandClanContainer;
    engine::Ref<ui::Image> background;
    engine::Ref<ui::Text> title;
    // Holds the titles of both submit button twins, so a caption change has to go through the
    // whole list.
    std::vector<engine::Ref<ui::Text>> submitButtonTitles;
    // The same field that nameError wraps. The template takes it from that view, so the two refs
    // must keep pointing at one input; descInput and descError are paired in the same way.
    engine::Ref<StateExtendedInputField> nameInput;
    engine::Ref<ErrorInputView> nameError;
    engine::Ref<ui::InputField> descInput;
    engine::Ref<ErrorInputView> descError;
    engine::Ref<IconEditController> iconEdit;
    engine::Ref<CountrySelector> countrySelector;
    // Both toggles sit in one ToggleGroup, and the template starts the pair on public.
    engine::Ref<ui::Toggle> clanPublicToggle;
    engine::Ref<ui::Toggle> clanPrivateToggle;
    engine::Ref<ClanEditSubmitControl> submitControl;
    engine::Ref<ui::Button> disbandClanButton;
    engine::Ref<ScoreRequirementEditController> scoreEdit;
    float fullSettingsOffset = 0;
    engine::Ref<ui::RectTransform> contentRectTransform;
    float transitionStep = 0.2f;
    engine::Ref<SpritePackView> scoreImage;
    // One currency icon for each submit button twin, in the same order as submitButtonTitles.
    std::vector<engine::Ref<SpritePackView>> currencyImages;

    void Inject(ClanCore* core, const ClanFullSettings& settings, Block<> onClanCreateOrUpdate, Block<> onClanDelete);
    FragmentKind Kind() const override { return FragmentKind::ClanEdit; }

    ClanRole Role() const { return role; }
    // Hands out the form's own object, not a copy, so a change made through it is a change to the
    // form's state. It is null until an edit has been set up.
    const std::shared_ptr<ClanEdit>& Edit() const { return edit; }
    bool CanShowErrors() const { return canShowErrors; }

    void Submit();
    void DisbandRequest();
    void ValidityCheck();

    void Awake() override;
    void OnPageStart() override;

private:
    // Changed from the clan (when editing) and with a valid name.
    bool SubmitAllowed(const ClanEdit& candidate) const;
    void Prepare(ClanRole roleValue);
    engine::Routine PostInit(ClanRole roleValue);
    static void LengthCounter(size_t length, int maximum, ErrorInputView* view);
    void OnNameCommitted(const std::string& text);
    void CreateRequest();
    void UpdateRequest();
    void DisbandClanRequest();
    // The request arrives as a function that takes its own success and failure callbacks, so one
    // wrapper can run core calls with different arguments.
    void RunRequest(const std::function<void(Block<>, FailBlock)>& request, Block<> onSuccess, FailBlock onFail);
    void Toast(const char* key);

    // Plain pointers that start null and carry no ownership; whatever they point to has to outlive
    // the form.
    ClanCore* core = nullptr;
    NotificationsFeature* notifications = nullptr;
    AlertsFeature* alerts = nullptr;
    Block<> onClanCreateOrUpdate;
    Block<> onClanDelete;
    ClanRole role = ClanRole::None;
    std::shared_ptr<ClanEdit> oldEdit;
    std::shared_ptr<ClanEdit> edit;
    bool canShowErrors = false;
};

}  // namespace Clans::UI
