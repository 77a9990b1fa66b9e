/*
 * Runs the clan top page by connecting its header with tabs, its list and its search form to the
 * clans core. ShowClanTop creates the page, injects the parts and then adds it to the stack. After
 * that, tab changes and clan changes go to the list, which reports its loading back through the
 * OnListUpdate methods that drive the loader and error views. A subscription to clan changes lasts
 * from OnPageStart to OnPageDestroy. Header, list and form are each checked before use, so a
 * layout may lack one.
 */
#include "clans/fragments/top/ClanTopFragment.h"

#include "clans/core/ClanCore.h"
#include "clans/fragments/FragmentsController.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

void ClanTopFragment::Inject(ClanCore* coreValue, const ClanFullSettings& settings, FragmentsController* stack) {
    core = coreValue;
    fragmentsController = stack;
    const std::shared_ptr<ClansConfiguration> configuration = settings.configuration;
    std::shared_ptr<const CountriesContainer> countries;
    std::shared_ptr<const PredefinedIconsContainer> clanIcons;
    if (configuration) {
        // These pointers share ownership of the whole configuration while pointing at one member,
        // so the countries and icons stay valid as long as someone holds them, with no copy made.
        countries = std::shared_ptr<const CountriesContainer>(configuration, &configuration->countries);
        clanIcons = std::shared_ptr<const PredefinedIconsContainer>(configuration, &configuration->clanIcons);
    }
    std::optional<std::string> clanCountry;
    std::string playerCountry;
    if (core != nullptr) {
        const auto& state = core->State();
        if (state.IsUserInClan()) {
            if (const auto clan = state.Clan()) clanCountry = clan->Country();
        }
        if (auto* cache = state.ProfileCache()) playerCountry = cache->LocalPlayer().Country().value_or(std::string());
    }
    // The clan's country wins and the player's is the fallback. For a player from US in a clan
    // from DE, the header gets DE and the search form gets US, then DE. If both are US, the form
    // gets US once.
    if (auto* header = rollable.Get()) header->Inject(core, countries, searching.Get(), clanCountry.value_or(playerCountry));
    if (auto* list = topList.Get()) list->Inject(core, clanIcons, settings.scoreIconPack, this, searching.Get());
    if (auto* form = searching.Get()) {
        std::vector<std::string> preferred{playerCountry};
        if (clanCountry && *clanCountry != playerCountry) preferred.push_back(*clanCountry);
        form->Inject(countries, countries ? countries->AnyCountry() : std::string("any"), std::move(preferred));
    }
}

void ClanTopFragment::OnPageStart() {
    Fragment::OnPageStart();
    const engine::Ref<ClanTopFragment> self(this);
    if (auto* header = rollable.Get()) {
        // The tabs and the create button are looked up through the header, which may lack either.
        if (auto* tabs = header->TopSwitch())
            tabs->OnTopTypeChanged().AddListener(engine::Guarded(self, [this](TopType top) { OnTopChanged(top); }));
        if (auto* button = header->CreateClanButton())
            button->onClick.AddListener(engine::Guarded(self, [this] { CreateClanRequest(); }));
    }
    if (auto* list = topList.Get()) list->SwitchToTopType(SelectedTopType(), true);
    // Held: the page may outlive the clans core at shutdown.
    if (core != nullptr) state = core->SharedState();
    // The token is what OnPageDestroy needs to unsubscribe. 0 stands for no subscription.
    if (state)
        clanChangedToken =
            state->AddOnClanChanged(engine::Guarded(self, [this](const std::shared_ptr<Clans::Clan>&) { OnClanChanged(); }));
}

void ClanTopFragment::OnPageDestroy() {
    Fragment::OnPageDestroy();
    // Unsubscribe before letting go of the state, since the token only makes sense to that object.
    // Clearing both makes a second call harmless.
    if (state && clanChangedToken != 0) state->RemoveOnClanChanged(clanChangedToken);
    clanChangedToken = 0;
    state.reset();
}

TopType ClanTopFragment::SelectedTopType() const {
    const auto* header = rollable.Get();
    const auto* tabs = header != nullptr ? header->TopSwitch() : nullptr;
    // Without a header or tabs the page still has a defined choice, the local top.
    return tabs != nullptr ? tabs->TopType() : TopType::Local;
}

void ClanTopFragment::OnTopChanged(TopType top) {
    if (auto* list = topList.Get()) list->SwitchToTopType(top, false);
}

void ClanTopFragment::OnClanChanged() {
    // Search is closed first, so the list returns to the selected top. The cache is then dropped
    // before the switch, because rows stored under the old membership could otherwise be shown
    // again.
    if (auto* form = searching.Get(); form != nullptr && form->IsSearchEnabled()) form->CloseSearch();
    if (auto* list = topList.Get()) {
        list->InvalidateCache();
        list->SwitchToTopType(SelectedTopType(), true);
    }
}

void ClanTopFragment::CreateClanRequest() {
    // A player already in a clan can't start another one, so a tap that comes after joining is
    // ignored.
    if (core == nullptr || core->State().IsUserInClan()) return;
    auto* stack = fragmentsController.Get();
    if (stack == nullptr) return;
    // The first callback closes this page, and it holds a reference because the edit page may call
    // it much later.
    stack->ShowClanEdit(engine::Guarded(engine::Ref<ClanTopFragment>(this), [this] { CloseRequest(); }), nullptr);
}

void ClanTopFragment::OpenClan(const std::shared_ptr<Clans::Clan>& clan) {
    if (!clan) return;
    if (auto* stack = fragmentsController.Get()) stack->ShowClanInfo(clan);
}

void ClanTopFragment::OnFocus() {
    if (auto* list = topList.Get()) list->OnFocus();
}

void ClanTopFragment::LostFocus() {
    if (auto* list = topList.Get()) list->OnLostFocus();
}

bool ClanTopFragment::BackRequest() {
    auto* form = searching.Get();
    // False tells the caller that no search was open and the request is still unhandled.
    if (form == nullptr || !form->IsSearchEnabled()) return false;
    form->CloseSearch();
    return true;
}

bool ClanTopFragment::ProcessBackPress() {
    // One press undoes one step: it closes an open search first, and only the next press closes
    // the page. The press always counts as handled.
    if (auto* form = searching.Get(); form != nullptr && form->IsSearchEnabled()) form->CloseSearch();
    else CloseRequest();
    return true;
}

void ClanTopFragment::OnScrollToTopFinished() {
    Fragment::OnScrollToTopFinished();
    if (auto* list = topList.Get()) list->CheckMarksForShow();
}

void ClanTopFragment::ShowPageLoader() {
    // Uses the page's own title and background colour so the loader blends in, with an empty title
    // and white when they are missing.
    ShowLoader(title ? title->GetText() : std::string(), background ? background->color : engine::Color::White());
}

void ClanTopFragment::OnListUpdateStarted() { ShowPageLoader(); }

void ClanTopFragment::OnListUpdateFinished() {
    if (Disposed()) return;
    tween::DelayedCall(GetGameObject(), loaderDelay, engine::Guarded(engine::Ref<ClanTopFragment>(this), [this] {
        // Checked again because the page can be disposed during the delay.
        if (!Disposed()) HideLoader();
    }));
}

void ClanTopFragment::OnListUpdateFailed(Block<> repeatBlock) {
    if (Disposed()) return;
    // The error waits as long as a normal finish does. repeatBlock is captured by value, since the
    // parameter is gone by the time the delayed call runs.
    tween::DelayedCall(GetGameObject(), loaderDelay,
                       engine::Guarded(engine::Ref<ClanTopFragment>(this), [this, repeatBlock] {
                           if (Disposed()) return;
                           HideLoader();
                           ShowError(repeatBlock);
                       }));
}

void ClanTopFragment::OnCountriesTopCome(const std::vector<CountryTopEntry>* countries) {
    if (auto* header = rollable.Get()) header->UpdateCountriesTop(countries);
}

}  // namespace Clans::UI

namespace Clans::UI {

void FragmentsController::ShowClanTop() {
    auto* config = Config();
    Fragment* page = config != nullptr ? CreatePage(config->fragments.ClanTop()) : nullptr;
    if (page == nullptr) return;
    // Inject has to come before AddFragment, so that the page has its core and settings when it
    // starts. A page of another type, or one without settings, is added without it.
    if (auto* top = dynamic_cast<ClanTopFragment*>(page); top != nullptr && Settings() != nullptr)
        top->Inject(Core(), *Settings(), this);
    AddFragment(page);
}

}  // namespace Clans::UI
