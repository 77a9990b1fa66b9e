/*
 * Drives the clan edit form, its score stepper and its submit bar through the widgets themselves,
 * with server answers, player views and the currency calls scripted by the harness. A typical test
 * opens the form from the landing panel, commits values or presses steppers, invokes the submit
 * click and then pumps frames until a log line, a request or a callback appears. Results are read
 * back from widget state, the request log, the toast queue and the recorded game calls. Those
 * records last for the whole test, so looping tests depend on the order of their cases and on what
 * earlier passes left behind.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "clans/fragments/edit/EditTemplates.h"
#include "clans/screens/LandingParts.h"
#include "tests/clans/fragments/top/ClanPagesHarness.h"

namespace {

using Clans::UI::ClanEditFragment;
using clanpagestest::Answer;
using clanpagestest::Json;

// Adds to the page harness what the form tests repeat: opening the form, reading the save button
// and committing text as a finished input.
class ClanEditHarness : public clanpagestest::ClanPagesHarness {
protected:
    // The form opened from the landing panel's stack, past its first frame.
    ClanEditFragment* OpenForm(const Json& view, Block<> onCreateOrUpdate = nullptr, Block<> onDelete = nullptr) {
        // Keeping the landing in the fixture matters beyond this call: tests that loop over
        // several views check it for null to tell the first pass from later ones.
        landing = &OpenLanding(view);
        Stack().ShowClanEdit(std::move(onCreateOrUpdate), std::move(onDelete));
        auto* form = Current<ClanEditFragment>();
        // Only an EXPECT is possible here, because a fatal ASSERT cannot be used in a function
        // that returns a value. Callers therefore assert the returned pointer again before using
        // it.
        EXPECT_NE(form, nullptr);
        Frames(3);
        return form;
    }
    // A null reference counts as not active, so it also satisfies a case that expects a row to be
    // hidden.
    static bool Active(const engine::Ref<engine::GameObject>& object) { return object && object->ActiveSelf(); }
    static bool SaveActive(ClanEditFragment* form) { return form->submitControl->ButtonActive(); }
    // SetText alone stands for typing; the end-edit event is raised by hand to stand for leaving
    // the field. The distinction matters because the name error waits for a commit while the
    // length counters do not.
    static void Commit(ui::InputField* field, const std::string& text) {
        field->SetText(text);
        field->onEndEdit.Invoke(text);
    }
    // Until the request has been answered and the form has reacted.
    void Answered(const std::string& path, size_t count) {
        ASSERT_TRUE(RunUntil([&] { return Requests(path) >= count; }));
        Seconds(0.3);
        RunUntil([&] { return log.Contains("error:") || Stack().FragmentsCount() == 0; }, std::chrono::milliseconds(500));
        Seconds(0.5);
    }
};

class ClanEditFragmentTest : public ClanEditHarness {};

// Runs three roles through one landing and checks what the form offers each. Creating shows all
// rows except disband, a moderator gets only icon and entry, and an administrator gets everything.
TEST_F(ClanEditFragmentTest, EachRoleSeesItsRowsTitleAndButtons) {
    struct Case {
        const char* name;
        Json view;
        bool nameRow, descRow, iconRow, countryRow, entryRow, privacyRow, disbandRow;
        const char* title;
        const char* button;
        const char* cost;
    };
    // The seven flags follow the field order of Case: name, description, icon, country, entry,
    // privacy, disband. Creating costs 150 and both kinds of edit cost 30, and the labels carry
    // six decimals.
    const std::vector<Case> cases = {
        {"creating", clanpagestest::Newbie(), true, true, true, true, true, true, false, "Create a clan", "Create",
         "150.000000"},
        {"moderator", clanpagestest::Member(2), false, false, true, false, true, false, false, "Edit the clan", "Save",
         "30.000000"},
        {"administrator", clanpagestest::Member(3), true, true, true, true, true, true, true, "Edit the clan", "Save",
         "30.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClanEditFragment* form = nullptr;
        // The first case opens the landing itself. Later ones reuse it: they script the new view,
        // validate, and open another form on the same stack.
        if (landing == nullptr) {
            form = OpenForm(c.view);
        } else {
            ScriptView(c.view, OwnClan());
            bool done = false;
            core->Validate([&] { done = true; }, nullptr);
            // Validation finishes asynchronously, so the form is opened only after its callback
            // has run; otherwise it could still be built from the previous case's role.
            ASSERT_TRUE(RunUntil([&] { return done; }));
            Stack().ShowClanEdit();
            form = Current<ClanEditFragment>();
            Frames(3);
        }
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Active(form->clanNameContainer), c.nameRow);
        EXPECT_EQ(Active(form->clanDescContainer), c.descRow);
        EXPECT_EQ(Active(form->clanIconContainer), c.iconRow);
        EXPECT_EQ(Active(form->countryContainer), c.countryRow);
        EXPECT_EQ(Active(form->entryContainer), c.entryRow);
        EXPECT_EQ(Active(form->privacyContainer), c.privacyRow);
        EXPECT_EQ(Active(form->disbandClanContainer), c.disbandRow);
        EXPECT_EQ(form->title->GetText(), c.title);
        // The size is asserted first because the loop below would pass without checking anything
        // if the list were empty.
        ASSERT_EQ(form->submitButtonTitles.size(), 2u);
        for (const auto& label : form->submitButtonTitles) EXPECT_EQ(label->GetText(), c.button);
        EXPECT_EQ(form->submitControl->balance->GetText(), "1000.000000");
        for (const auto& cost : form->submitControl->neededAmountTexts) EXPECT_EQ(cost->GetText(), c.cost);
        // Neither a clan without a name nor an unchanged edit can be saved.
        EXPECT_FALSE(SaveActive(form));
        // Name errors need the country row's first frame: never for a moderator.
        EXPECT_EQ(form->CanShowErrors(), c.countryRow);
    }
}

// Saving depends on how the edit differs from the loaded clan, not on whether a field was touched.
// Score, name and privacy are each changed and restored in turn, and the button must follow both
// ways.
TEST_F(ClanEditFragmentTest, AnEditChangedAndChangedBackCannotBeSaved) {
    ClanEditFragment* form = OpenForm(clanpagestest::Member(3));
    ASSERT_NE(form, nullptr);
    // These loaded values are the baseline that the later steps return to, so they are pinned
    // before anything is changed.
    EXPECT_EQ(form->nameInput->GetText(), "Deep Diggers");
    EXPECT_EQ(form->descInput->GetText(), "We dig");
    EXPECT_EQ(form->countrySelector->Selected(), "fr");
    EXPECT_EQ(form->scoreEdit->selectedScore->GetText(), "500");
    EXPECT_FALSE(SaveActive(form));
    // One step takes the requirement from 500 to 1000, and Previous brings it back to 500, which
    // equals the loaded value again.
    form->scoreEdit->Next();
    EXPECT_TRUE(SaveActive(form));
    EXPECT_EQ(form->Edit()->JoinRequirement, 1000);
    form->scoreEdit->Previous();
    EXPECT_FALSE(SaveActive(form));
    Commit(form->nameInput.Get(), "Deeper Diggers");
    EXPECT_TRUE(SaveActive(form));
    Commit(form->nameInput.Get(), "Deep Diggers");
    EXPECT_FALSE(SaveActive(form));
    form->clanPrivateToggle->SetIsOn(true);
    EXPECT_TRUE(SaveActive(form));
    EXPECT_FALSE(form->Edit()->IsPublic);
    // The private toggle is not switched off by hand; turning the public one on has to be enough
    // to bring the edit back to its loaded state.
    form->clanPublicToggle->SetIsOn(true);
    EXPECT_FALSE(SaveActive(form));
}

TEST_F(ClanEditFragmentTest, NameErrorsShowOnlyAfterACommitAndCountersFromTenBeforeTheLimit) {
    ClanEditFragment* form = OpenForm(clanpagestest::Newbie());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(SaveActive(form));  // no name yet, and no error before a commit
    EXPECT_FALSE(form->nameError->IsError());
    // Two characters are below the minimum length, and the commit is what lets the message appear.
    Commit(form->nameInput.Get(), "ab");
    EXPECT_FALSE(SaveActive(form));
    EXPECT_TRUE(form->nameError->IsError());
    EXPECT_EQ(form->nameError->ErrorMessage(), "The clan name is too short");
    Commit(form->nameInput.Get(), "Deep Diggers");
    EXPECT_TRUE(SaveActive(form));
    EXPECT_FALSE(form->nameError->IsError());

    struct Case {
        const char* name;
        ui::InputField* field;
        Clans::UI::ErrorInputView* view;
        size_t length;
        const char* counter;  // "" = no error look
    };
    // Counters start ten characters before the limit: 25 - 10 = 15 for the name and 255 - 10 = 245
    // for the description. The cases share one form and run in order, so "name back to 14" proves
    // that a counter already showing goes away again.
    const std::vector<Case> cases = {
        {"name 14", form->nameInput.Get(), form->nameError.Get(), 14, ""},
        {"name 15", form->nameInput.Get(), form->nameError.Get(), 15, "15/25"},
        {"name 25", form->nameInput.Get(), form->nameError.Get(), 25, "25/25"},
        {"name back to 14", form->nameInput.Get(), form->nameError.Get(), 14, ""},
        {"description 244", form->descInput.Get(), form->descError.Get(), 244, ""},
        {"description 245", form->descInput.Get(), form->descError.Get(), 245, "245/255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No end-edit event is raised here, so the counter has to react to the text change alone.
        // A text exactly at the limit still shows its counter, as in 25/25.
        c.field->SetText(std::string(c.length, 'd'));
        // Wrapping the literal in a string compares contents; comparing the two char pointers
        // would not.
        EXPECT_EQ(c.view->IsError(), std::string(c.counter) != "");
        if (c.view->IsError()) {
            EXPECT_EQ(c.view->ErrorMessage(), c.counter);
        }
    }
}

// The game refuses the payment before anything is sent to the server. A refused creation ends
// quietly with the loader gone, while a refused update also raises the error overlay and a toast.
TEST_F(ClanEditFragmentTest, ACreateRefusedWithMinus200OnlyHidesTheLoaderAnUpdateShowsBoth) {
    struct Case {
        const char* name;
        Json view;
        bool toastAndOverlay;
        const char* logged;
        const char* toast;
    };
    // The logged texts differ in their prefix, so the line left by the first case cannot satisfy
    // the wait of the second.
    const std::vector<Case> cases = {
        {"create", clanpagestest::Newbie(), false, "Create error: -200; no money.", ""},
        {"update", clanpagestest::Member(2), true, "Update error: -200; no money.", "The clan could not be saved"},
    };
    // Set once for both cases: the prepare step fails with code -200, which is why the request
    // counts at the end must be zero.
    game.prepareFails = std::make_pair(int64_t{-200}, std::string("no money"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClanEditFragment* form = nullptr;
        if (landing == nullptr) {
            form = OpenForm(c.view);
        } else {
            ScriptView(c.view, OwnClan());
            bool done = false;
            core->Validate([&] { done = true; }, nullptr);
            ASSERT_TRUE(RunUntil([&] { return done; }));
            Stack().ShowClanEdit();
            form = Current<ClanEditFragment>();
            Frames(3);
        }
        ASSERT_NE(form, nullptr);
        // A moderator has no name row, so the update case makes its change through the icon.
        if (c.toastAndOverlay) form->iconEdit->SelectNext();  // something to save
        else Commit(form->nameInput.Get(), "Deep Diggers");   // a clan needs a name
        ASSERT_TRUE(SaveActive(form));
        // The queue carries over between cases, so toasts are counted relative to its size just
        // before the click.
        const size_t toasts = notifications->Queue().size();
        form->submitControl->submitButton->onClick.Invoke();
        // Checked before any frame is pumped: the loader has to be up as soon as the click
        // returns.
        EXPECT_TRUE(LoaderShown(form));
        ASSERT_TRUE(RunUntil([&] { return log.Contains(c.logged); }));
        Seconds(0.5);
        EXPECT_FALSE(LoaderShown(form));
        EXPECT_EQ(ErrorShown(form), c.toastAndOverlay);
        EXPECT_EQ(notifications->Queue().size(), toasts + (c.toastAndOverlay ? 1 : 0));
        if (c.toastAndOverlay) {
            EXPECT_EQ(notifications->Queue().back(), Notification(NotificationType::Warning, c.toast));
        }
        EXPECT_EQ(Stack().CurrentFragment(), form);  // still editable
    }
    EXPECT_EQ(Requests("clan/create") + Requests("clan/update"), 0u);
}

// Confirmation is asked once. After a refused delete, the overlay's repeat button sends the
// request again directly, and the opener's callback runs only for the delete that succeeds.
TEST_F(ClanEditFragmentTest, TheDisbandRepeatSendsTheDeleteAgainWithoutAnotherAlert) {
    int deleted = 0;
    ClanEditFragment* form = OpenForm(clanpagestest::Member(3), nullptr, [&] { ++deleted; });
    ASSERT_NE(form, nullptr);
    AlertsRoot root;
    root.present = true;
    alerts->SetRoot(root);
    // The queued refusal answers the first request only; the standing response below it then
    // serves the repeat.
    fake.Enqueue("clan/delete", Answer::Refusal(4, "busy"));
    fake.Respond("clan/delete", {{"successful", true}});
    form->disbandClanButton->onClick.Invoke();
    // The cast gives null both for no alert and for one of another type. The shared pointer also
    // keeps the alert alive after it is hidden, as its callback is still to be called.
    auto alert = std::dynamic_pointer_cast<YesNoAlert>(alerts->CurrentAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->header, "Disband the clan?");
    // The alert is hidden before its action runs, so an alert found after the repeat could only be
    // a new one.
    alerts->HideAlert(alert.get());
    alert->onActionCallback();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Disband error: 4; busy"); }));
    Seconds(0.5);
    ASSERT_TRUE(ErrorShown(form));
    EXPECT_EQ(notifications->Queue().back(), Notification(NotificationType::Warning, "The clan could not be disbanded"));
    form->Error()->OnRepeatButtonClick();
    // The total of two includes the refused request.
    ASSERT_TRUE(RunUntil([&] { return Requests("clan/delete") == 2; }));
    EXPECT_EQ(alerts->CurrentAlert(), nullptr);
    EXPECT_EQ(alerts->QueuedCount(), 0u);
    ASSERT_TRUE(RunUntil([&] { return deleted == 1; }));
    Seconds(0.5);
    EXPECT_EQ(Stack().FragmentsCount(), 0);
}

TEST_F(ClanEditFragmentTest, ASuccessfulSaveRunsTheOpenersCallbackBeforeTheFormCloses) {
    std::vector<std::string> seen;
    // Declared ahead of the call because the callback captures it by reference and compares it
    // when it runs, by which time OpenForm has returned and assigned it.
    ClanEditFragment* form = nullptr;
    form = OpenForm(clanpagestest::Member(2), [&] {
        seen.push_back(Stack().CurrentFragment() == form ? "callback with the form open" : "callback after close");
    });
    ASSERT_NE(form, nullptr);
    fake.Respond("clan/update", {{"successful", true}, {"updated_clan", {{"join_requirement", 1000}}}});
    form->scoreEdit->Next();
    form->submitControl->submitButton->onClick.Invoke();
    ASSERT_TRUE(RunUntil([&] { return !seen.empty(); }));
    // Comparing the whole list checks the moment of the callback and also that it has run just
    // once so far.
    EXPECT_EQ(seen, (std::vector<std::string>{"callback with the form open"}));
    EXPECT_EQ(Requests("clan/update"), 1u);
    // Either spelling of the field name is accepted. If both are absent the value becomes "?",
    // which fails the comparison readably instead of reading an empty optional.
    EXPECT_EQ(fake.Last().Field("clan[join_requirement]").value_or(fake.Last().Field("join_requirement").value_or("?")),
              "1000");
    Seconds(0.5);
    EXPECT_EQ(Stack().FragmentsCount(), 0);
    // The last recorded call must be the spend of 30, the update price; the list is asserted
    // non-empty before back() is used.
    ASSERT_FALSE(game.calls.empty());
    EXPECT_EQ(game.calls.back().what, "spend");
    EXPECT_EQ(game.calls.back().amount, 30);
}

// The fixture has the same name as the widget it tests, so the widget type has to be written with
// its full Clans::UI qualification throughout.
class ScoreRequirementEditController : public clansscreenstest::ClansScreensHarness {
protected:
    // Each call creates its own holder, so one test can build several steppers with different
    // bounds side by side.
    Clans::UI::ScoreRequirementEditController* Stepper(double min, double max, double step) {
        auto* parent = ui::CreateRect("Holder", canvas->Clans().object.Get(), {600, 200});
        auto* stepper = Clans::UI::EditTemplates::BuildScoreStepper(parent->GetGameObject());
        stepper->Inject(max, min, step);  // the smaller bound becomes the minimum either way
        Frames(1);
        return stepper;
    }
    // Folds the shown score and the usable buttons into one string: "0 next" is the lower bound,
    // "1500 prev" the upper, and a bare "1500" means neither button works.
    static std::string State(Clans::UI::ScoreRequirementEditController* stepper) {
        return stepper->selectedScore->GetText() + (stepper->prevScoreButton->Interactable() ? " prev" : "") +
               (stepper->nextScoreButton->Interactable() ? " next" : "");
    }
};

TEST_F(ScoreRequirementEditController, StepsStayInsideTheBoundsAndDimTheButtonsAtThem) {
    auto* stepper = Stepper(0, 1500, 500);
    int changes = 0;
    // Attached before the first SetScore so that it is counted too: one SetScore, one Previous and
    // five Next make 7, while the ignored 1600 adds nothing.
    stepper->OnScoreChanged().AddListener([&] { ++changes; });
    stepper->SetScore(0);
    EXPECT_EQ(State(stepper), "0 next");
    stepper->Previous();
    EXPECT_EQ(State(stepper), "0 next");
    // The score goes 500, 1000, 1500 and then stays there for the last two presses.
    for (int i = 0; i < 5; ++i) stepper->Next();
    EXPECT_EQ(State(stepper), "1500 prev");
    stepper->SetScore(1600);  // outside: ignored
    EXPECT_EQ(stepper->Score(), 1500);
    EXPECT_EQ(changes, 7);  // every step raises, also one that stays at a bound
    // The button colours are read only after some time has passed, as the dimming need not be
    // complete at once. The blocked side ends near 0.5 alpha and the usable one at full.
    Seconds(0.3);
    EXPECT_NEAR(stepper->nextButtonImages[0]->color.a, 128.0f / 255.0f, 0.01f);
    EXPECT_NEAR(stepper->prevButtonImages[0]->color.a, 1.0f, 0.01f);

    // With equal bounds there is nowhere to step, so both buttons are off from the start.
    auto* equal = Stepper(1500, 1500, 100);
    equal->SetScore(1500);
    EXPECT_EQ(State(equal), "1500");
    // A fractional step must keep its fraction in the label, shown as 0.5 without trailing zeros.
    auto* halves = Stepper(0, 2, 0.5);
    halves->SetScore(0);
    halves->Next();
    EXPECT_EQ(State(halves), "0.5 prev next");
}

TEST_F(ClanEditFragmentTest, TheStacksScrollButtonLeavesThePriceAndTheButtonFree) {
    auto* form = OpenForm(clanpagestest::Newbie());
    ASSERT_NE(form, nullptr);
    auto* top = Stack().scrollControl->GetComponent<ui::RectTransform>();
    // World boxes: the scroll button against every part of the bar a player reads or taps.
    auto box = [](ui::RectTransform* rect) {
        engine::Vector2 corners[4];
        rect->GetWorldCorners(corners);
        return std::array<float, 4>{corners[0].x, corners[0].y, corners[2].x, corners[2].y};
    };
    // The comparisons are strict, so boxes that merely share an edge do not count as overlapping.
    auto overlap = [](const std::array<float, 4>& a, const std::array<float, 4>& b) {
        return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
    };
    const auto button = box(top);
    // Makes sure layout has given the scroll button a real width; without one, the overlap checks
    // would say nothing about what the player sees.
    ASSERT_GT(button[2] - button[0], 1.0f);
    auto* bar = form->submitControl->GetComponent<ui::RectTransform>();
    std::vector<ui::RectTransform*> parts = {bar, form->submitControl->submitButton->GetComponent<ui::RectTransform>()};
    for (const auto& cost : form->submitControl->neededAmountTexts) parts.push_back(cost->GetComponent<ui::RectTransform>());
    for (size_t i = 0; i < parts.size(); ++i) {
        // In a failure message, 0 is the whole bar, 1 the submit button and higher numbers the
        // price labels.
        SCOPED_TRACE(i);
        EXPECT_FALSE(overlap(button, box(parts[i])));
    }
}

class ClanEditSubmitControl : public clansscreenstest::ClansScreensHarness {};

TEST_F(ClanEditSubmitControl, ShowsTheBalanceAndTheCostOfTheOperation) {
    auto* parent = ui::CreateRect("Holder", canvas->Clans().object.Get(), {1080, 400});
    for (const bool create : {true, false}) {
        SCOPED_TRACE(create ? "create" : "update");
        auto* control = Clans::UI::EditTemplates::BuildSubmitControl(parent->GetGameObject(), nullptr, nullptr);
        Clans::ClanParams params;
        params.createClanCost = 150;
        params.updateClanCost = 30;
        control->Inject(&game, params);
        // Set after Inject but before the frame runs; the price read afterwards has to follow this
        // flag, 150 for creating and 30 for updating.
        control->isClanCreate = create;
        Frames(1);
        EXPECT_EQ(control->balance->GetText(), "1000.000000");
        for (const auto& text : control->neededAmountTexts) EXPECT_EQ(text->GetText(), create ? "150.000000" : "30.000000");
        control->SetButtonActive(false);
        EXPECT_FALSE(control->ButtonActive());
        EXPECT_TRUE(control->disabledButton->ActiveSelf());
    }
}

class ClansFoundingFlow : public ClanEditHarness {};

// Walks the whole path of a new player: landing, rankings, create button, form, payment, and back
// to a landing that shows the feed.
TEST_F(ClansFoundingFlow, APlayerWithoutAClanFindsTheRankingsAndFoundsDeepDiggers) {
    CannedTop("clan/local-top", {clanpagestest::ClansFrom(2, 3)});
    landing = &OpenLanding(clanpagestest::Newbie());
    ASSERT_TRUE(log.Contains("Clans: landing shows Newbie"));
    landing->noClan->findClanButton->onClick.Invoke();
    auto* top = Current<Clans::UI::ClanTopFragment>();
    ASSERT_NE(top, nullptr);
    IdleTop(top);
    ASSERT_EQ(top->topList->ActiveCells().size(), 3u);
    ASSERT_TRUE(top->rollable->createClanContainer->ActiveSelf());
    top->rollable->createClanButton->onClick.Invoke();
    auto* form = Current<ClanEditFragment>();
    ASSERT_NE(form, nullptr);
    Frames(3);
    Commit(form->nameInput.Get(), "Deep Diggers");
    ASSERT_TRUE(SaveActive(form));

    // The server takes the clan; the player's view then shows him as its administrator.
    fake.Respond("clan/create", OwnClan());
    // Scripted before the click, because the view is needed as soon as the creation succeeds and
    // the landing refreshes.
    ScriptView(clanpagestest::Member(3), OwnClan());
    // Drops earlier calls so that the list compared at the end holds only this purchase.
    game.calls.clear();
    form->submitControl->submitButton->onClick.Invoke();
    ASSERT_TRUE(RunUntil([&] { return Requests("clan/create") == 1; }));
    // Copied as soon as the create request is counted, since a later request would replace the
    // last one.
    const auto create = fake.Last();
    EXPECT_EQ(create.Field("clan[title]"), "Deep Diggers");
    ASSERT_TRUE(RunUntil([&] { return Stack().FragmentsCount() == 0; }));
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Clans: landing shows Feed"); }));
    std::vector<std::string> calls;
    for (const auto& call : game.calls) calls.push_back(call.what + " " + std::to_string(static_cast<int>(call.amount)));
    // The order is part of the check: the amount is prepared first and spent afterwards, once
    // each. The cast to int above keeps decimals out of the strings.
    EXPECT_EQ(calls, (std::vector<std::string>{"prepare 150", "spend 150"}));
    EXPECT_TRUE(core->State().IsUserInClan());
    EXPECT_EQ(core->State().Clan()->Title(), "Deep Diggers");
}

}  // namespace
