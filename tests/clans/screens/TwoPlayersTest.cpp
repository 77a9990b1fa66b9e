#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <sstream>

#include "backend/clock/TimeModule.h"
#include "backend/gameserver/ServerConnection.h"
#include "backend/referrals/ReferalsModule.h"
#include "clans/core/config/ClanParams.h"
#include "clans/fragments/claninfo/ClanInfoFragment.h"
#include "clans/fragments/edit/ClanEditFragment.h"
#include "clans/fragments/invites/InvitesFragment.h"
#include "clans/fragments/top/ClanTopFragment.h"
#include "clans/fragments/top/SearchingController.h"
#include "clans/fragments/top/TopListController.h"
#include "clans/fragments/joinrequests/ClanJoinRequestsFragment.h"
#include "clans/fragments/profile/ProfileFragment.h"
#include "clans/screens/chat/ChatCommands.h"
#include "clans/screens/chat/Messages.h"
#include "clans/widgets/ContextMenu.h"
#include "clans/fragments/battle/BattleViews.h"
#include "clans/screens/events/BattleCard.h"
#include "framework/alerts/Alert.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/core/FeaturesInitData.h"
#include "framework/referals/ReferalsFeature.h"
#include "clans/screens/chat/FeedController.h"
#include "clans/screens/LandingClanPanel.h"
#include "clans/screens/LandingParts.h"
#include "clans/screens/PlayerRegisterClanPanel.h"
#include "foundation/assets/UICache.h"
#include "platform/ui/Graphics.h"
#include "platform/window/Presenter.h"
#include "tests/clans/PackedCoreAtlas.h"
#include "servers/Db.h"
#include "tests/clans/ClansScreensHarness.h"
#include "tests/servers/ServerTestKit.h"
#include "tests/servers/ServersProcess.h"

// Two players on one machine play the clans against the real local servers: the real clans and
// game server clients, the real clans core and the real screens. Player A's screens sit on the
// screen, player B's beside it (off to the right), so a press lands on one player's page only.
// Every step checks what the player would read.
namespace {

using Json = nlohmann::ordered_json;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class NoServerPlayers : public PlayersManager {
public:
    ServerPlayerPtr CreateInstance() override { return std::make_shared<ServerPlayer>(); }
};

// The game side of one player: a game-server player made through the real client; the
// registration writes the nickname to the game server as the game does.
class LivePlayerAdapter : public clanstest::FakeGameAdapter {
public:
    std::shared_ptr<LocalPlayer> player = std::make_shared<LocalPlayer>();
    std::string nickname;
    double soft = 0;

    std::string Nickname() const override { return nickname; }
    bool AddSoftCurrency(double amount) override {
        soft += amount;
        return true;
    }
    // The wallet the clans screens show grows with a credit.
    void AddHardCurrency(double amount) override {
        FakeGameAdapter::AddHardCurrency(amount);
        money += amount;
    }
    void RegisterPlayer(const std::string& n, const std::string& i, const std::string& c, GameSuccess ok,
                        GameFail fail) override {
        nickname = n;
        icon = i;
        country = c;
        player->SetNick(n);
        player->SetCountry(c);
        player->SetIcon(i);
        GameServer::ServerConnection::Instance()->UpdatePlayer(
            player, std::nullopt, std::nullopt, [ok](UpdatePlayerData) { DelegateUtils::SafeInvoke(ok); },
            [fail](int64_t code, const std::string& message) { DelegateUtils::SafeInvoke(fail, code, message); });
    }
};

// The framework's way to make the referral client, with the parameters the local servers hand
// the game in their files.
class LocalReferals : public IReferalsService {
public:
    explicit LocalReferals(ReferalsParameters p) : parameters(std::move(p)) {}
    IReferalsModule* Init(const ReferalsParameters&, const std::string& secret, const std::string& answerWord) override {
        return Referals::ReferalsModule::Init(parameters, secret, answerWord);
    }
    ReferalsParameters parameters;
};

struct Player {
    std::string name;
    LivePlayerAdapter game;
    clanstest::RecordingAnalytics analytics;
    std::unique_ptr<Clans::ClansService> service;
    ClanCore* core = nullptr;
    engine::Ref<engine::GameObject> root;
};

class TwoPlayers : public clansscreenstest::ClansScreensHarness {
protected:
    void SetUp() override {
        server = std::make_unique<servers_test::ServersProcess>(serverDir.Path() + "/servers",
                                                                servers_test::ServersProcess::DefaultSettings(),
                                                                servers_test::ServersProcess::DefaultSeed());
        ASSERT_TRUE(server->Start()) << server->ReadyLine();
        withLanding = false;
        // DELVMAR_TWO_PLAYERS_SHOTS (a PNG path prefix) with DELVMAR_LANDING_ART draws the steps.
        if (clansscreenstest::Env("DELVMAR_TWO_PLAYERS_SHOTS") != nullptr && clansscreenstest::Env("DELVMAR_LANDING_ART") != nullptr) {
            atlas = clansscreenstest::PackedCoreAtlas(clansscreenstest::Env("DELVMAR_LANDING_ART"));
            Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("core", atlas);
        }
        // The referral client reads the trusted time; without a clock server it is the device's.
        TimeModule::SetDeviceUtcSource([this] { return static_cast<int64_t>(std::time(nullptr)) + trustedShift; });
        ClansScreensHarness::SetUp();
        ASSERT_NE(referals, nullptr);
        bool referalsReady = false;
        referals->InitProcess(FeaturesInitData{}, [&] { referalsReady = true; }, {});
        ASSERT_TRUE(referalsReady && referals->Referals() != nullptr);
        if (atlas) {
            std::string error;
            window::PresenterOptions options;
            presenter = window::Presenter::Create(options, error);
            EXPECT_NE(presenter, nullptr) << error;
        }

        GameServerConfiguration configuration;
        configuration.secret = "local-game-server-secret";
        GameServerParams parameters;
        parameters.server = server->BaseUrl() + "/game";
        connection = GameServer::ServerConnection::Init(configuration, parameters);
        ASSERT_NE(connection, nullptr);
        connection->Inject(&players);
        gameServerOverride = connection;

        // Confirmations show headless; the test answers them as their buttons would.
        if (auto* alerts = FeatureStorageUtils::Get<AlertsFeature>()) {
            AlertsRoot root;
            root.present = true;
            root.name = "Alerts";
            alerts->SetRoot(root);
        }
        a.name = "A";
        a.core = core;
        b.name = "B";
        Clans::ClanCoreServices services;
        services.actualTime = [this] { return now; };
        services.gameServer = [this]() -> IGameServerConnection* { return connection; };
        services.screens = std::make_shared<Clans::UI::ClansScreens>();
        b.service = std::make_unique<Clans::ClansService>(services);
        b.core = b.service->Init(Settings());
        for (Player* p : {&a, &b}) {
            auto* rect = ui::CreateStretchedRect("Player" + p->name, canvas->Clans().object.Get());
            p->root = rect->GetGameObject();
        }
        // B's screens lie beside the screen: presses there reach only them.
        b.root.Get()->GetComponent<ui::RectTransform>()->SetAnchoredPosition({1200, 0});
    }

    void TearDown() override {
        Referals::ReferalsModule::Dispose();
        TimeModule::SetDeviceUtcSource({});
        presenter.reset();
        if (atlas) Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("core");
        b.service.reset();
        GameServer::ServerConnection::Dispose();
        ClansScreensHarness::TearDown();
        if (server) server->Kill(SIGTERM);
    }

    // The referrals feature with the local game's settings and the servers' parameters file.
    void MoreFeatures(std::vector<std::unique_ptr<Feature>>& list) override {
        const Json settings = Json::parse(ReadFile(servers_test::ServersProcess::DefaultSettings()));
        const Json& local = settings["framework"]["referals"];
        ReferalsFeatureConfig config;
        config.secret = local.value("secret", "");
        config.answerWord = local.value("answerWord", "");
        config.paramsFileName = local.value("paramsFileName", "");
        Json seed = Json::parse(ReadFile(servers_test::ServersProcess::DefaultSeed()));
        std::string files = seed["files"]["contents"][config.paramsFileName].dump();
        for (size_t at = files.find("{server}"); at != std::string::npos; at = files.find("{server}"))
            files.replace(at, 8, server->BaseUrl());
        auto feature = std::make_unique<ReferalsFeature>(
            config, std::make_shared<LocalReferals>(ReferalsParameters::FromJson(Json::parse(files))));
        referals = feature.get();
        list.push_back(std::move(feature));
    }

    Clans::ClanFullSettings Settings() override {
        auto configuration = std::make_shared<Clans::ClansConfiguration>();
        configuration->secret = "local-clans-secret";
        configuration->serverApiVersion = "1.0.0";
        Clans::CountriesContainer::Flags flags;
        for (const char* code : {"unk", "fr", "any", "de", "gb"}) flags.push_back(std::make_shared<ui::Sprite>(ui::Sprite{code}));
        configuration->countries.countries = flags;
        configuration->countries.SortCountries();
        configuration->profileIcons.icons = std::vector<SpritePack>(iconCount);
        // Named emblems, so a view shows which clan's emblem it holds.
        std::vector<SpritePack> named;
        for (int i = 0; i < 24; ++i) {
            const std::string name = "emblem_" + std::to_string(i);
            named.push_back(SpritePack{std::make_shared<ui::Sprite>(ui::Sprite{name + "_big"}),
                                       std::make_shared<ui::Sprite>(ui::Sprite{name + "_small"})});
        }
        configuration->clanIcons.icons = named;
        if (atlas) {
            auto pack = [this](const std::string& name) { return SpritePack{(*atlas)[name + "_big"], (*atlas)[name + "_small"]}; };
            std::vector<SpritePack> emblems, avatars;
            for (int i = 1; i <= 24; ++i) {
                const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
                emblems.push_back(pack("clan_emblem_" + number));
                avatars.push_back(pack("player_avatar_" + number));
            }
            configuration->clanIcons.icons = emblems;
            configuration->profileIcons.icons = avatars;
        }
        configuration->clanEvents.battleEventEnabled = true;
        Json parameters = Json::parse(ReadFile(std::string(DELVMAR_SOURCE_DIR) + "/assets/defaults/clans_params.json"));
        parameters["server"] = server->BaseUrl() + "/clans";
        return Clans::ClanFullSettings(configuration, Clans::ClanParams::FromSettings(parameters), std::nullopt,
                                       std::nullopt, std::nullopt, {});
    }

    // Frames on the wall clock until done (the servers answer in real time).
    // The limit only ends a failing run: a loaded machine may take long for an answer.
    bool Until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(40)) {
        return RunUntil(
            [&] {
                Tick();
                return done();
            },
            limit);
    }

    // The clans' clock: the wall clock, moved on by clockShift where a test waits for a minute.
    void Tick() { now = static_cast<int64_t>(std::time(nullptr)) + clockShift; }
    void Seconds(double seconds) {
        Tick();
        ClansScreensHarness::Seconds(seconds);
        Tick();
    }

    // Writes a chat message through the chat's input.
    void Write(Player& p, const std::string& message) {
        auto* chat = Landing(p)->feed->chatingControl.Get();
        ASSERT_NE(chat, nullptr);
        ASSERT_TRUE(Press(chat->writeMessageButton.Get())) << Dump(p);
        Seconds(0.5);
        driver->Type(chat->messageInputField.Get(), message);
        Frames(2);
        driver->Submit();
        Frames(2);
    }

    // A game-server player for p, through the real client.
    void CreateGamePlayer(Player& p) {
        bool made = false;
        connection->CreatePlayer(p.game.player, [&](std::shared_ptr<LocalPlayer>) { made = true; },
                                 [](int64_t code, const std::string& message) {
                                     ADD_FAILURE() << "player/create: " << code << " " << message;
                                 });
        ASSERT_TRUE(Until([&] { return made; }));
        p.game.id = p.game.player->Id();
        p.game.key = p.game.player->PrivateKey().value_or("");
        ASSERT_TRUE(p.game.id.has_value());
    }

    Clans::UI::ClansController& ControllerOf(Player& p) { return dynamic_cast<Clans::UI::ClansController&>(p.core->ScreenController()); }

    ScreenRoot RootOf(Player& p) {
        ScreenRoot root;
        root.present = true;
        root.name = "Player" + p.name;
        root.object = p.root;
        return root;
    }

    // Every active text under the player's screens, in hierarchy order.
    static std::vector<std::string> Texts(const engine::GameObject* object) {
        std::vector<std::string> out;
        if (object == nullptr) return out;
        for (auto* text : object->GetComponentsInChildren<ui::Text>())
            if (!text->GetText().empty()) out.push_back(text->GetText());
        return out;
    }
    std::vector<std::string> Texts(Player& p) { return Texts(p.root.Get()); }
    bool Shows(Player& p, const std::string& part) {
        for (const auto& text : Texts(p))
            if (text.find(part) != std::string::npos) return true;
        return false;
    }
    std::string Dump(Player& p) {
        std::string all;
        for (const auto& text : Texts(p)) all += "[" + text + "] ";
        return all;
    }
    // The first active button under object whose texts hold the label.
    template <class T = ui::Button>
    static T* ButtonWith(const engine::GameObject* object, const std::string& label) {
        if (object == nullptr) return nullptr;
        for (auto* button : object->GetComponentsInChildren<T>()) {
            for (const auto& text : Texts(button->GetGameObject()))
                if (text == label) return button;
        }
        return nullptr;
    }
    // The topmost element at the control's centre is the control or inside it (no loader over it).
    static bool Reachable(const engine::Component* control) {
        const auto hits = ui::testing::UiDriver::HitsAt(ui::testing::UiDriver::CenterOf(control->GetGameObject()));
        return !hits.empty() && hits.front().gameObject && hits.front().gameObject.Get()->IsChildOf(control->GetGameObject());
    }
    // Presses the button as the player would, once nothing covers it; true when the press reached it.
    bool Press(engine::Component* button) {
        if (button == nullptr) return false;
        // A page loader can stay over the pages a moment longer on a busy machine.
        Until([&] { return Reachable(button); }, std::chrono::seconds(20));
        const bool hit = driver->Click(button->GetGameObject());
        if (!hit) {
            const auto at = ui::testing::UiDriver::CenterOf(button->GetGameObject());
            std::string what;
            for (const auto& h : ui::testing::UiDriver::HitsAt(at))
                what += (h.gameObject ? h.gameObject.Get()->Name() : std::string("?")) + " ";
            ADD_FAILURE() << "press on " << button->GetGameObject()->Name() << " at " << at.x << "," << at.y << " hits " << what;
        }
        Frames(2);
        return hit;
    }
    template <class T = ui::Button>
    bool PressLabel(Player& p, const std::string& label) {
        T* button = ButtonWith<T>(p.root.Get(), label);
        EXPECT_NE(button, nullptr) << "no button " << label << " on " << p.name << "'s screen: " << Dump(p);
        return Press(button);
    }

    void Register(Player& p, const std::string& nickname) {
        CreateGamePlayer(p);
        p.core->ConnectWithGame(&p.game, &p.analytics);
        p.core->Show(RootOf(p));
        ASSERT_TRUE(Until([&] { return dynamic_cast<Clans::UI::PlayerRegisterClanPanel*>(ControllerOf(p).CurrentPanel()) != nullptr; }));
        auto* panel = dynamic_cast<Clans::UI::PlayerRegisterClanPanel*>(ControllerOf(p).CurrentPanel());
        Seconds(1.5);
        driver->Type(panel->nameInput.Get(), nickname);
        panel->nameInput->DeactivateInputField();  // the end of editing validates
        Seconds(0.5);
        Press(panel->saveButton.Get());
        ASSERT_TRUE(Until([&] { return dynamic_cast<Clans::UI::LandingClanPanel*>(ControllerOf(p).CurrentPanel()) != nullptr; }))
            << Dump(p);
    }

    template <class T>
    T* Page(Player& p) {
        auto* landing = Landing(p);
        if (landing == nullptr || !landing->fragmentsController) return nullptr;
        return dynamic_cast<T*>(landing->fragmentsController->CurrentFragment());
    }

    // Pulls the chat down and lets it go, as a player asks for the newest messages.
    void PullChat(Player& p) {
        auto* feed = Landing(p)->feed.Get();
        ASSERT_NE(feed, nullptr);
        ui::ScrollRect* scroll = feed->feedScroll.Get();
        if (scroll == nullptr || !scroll->GetGameObject()->ActiveInHierarchy()) scroll = feed->emptyFeedScroll.Get();
        ASSERT_NE(scroll, nullptr);
        // The newest message is at the bottom: the list is pulled up past its end.
        driver->DragScroll(scroll, {0, 700}, 20, 5);
        Frames(5);
    }

    // Draws p's screen to the shot prefix + name + ".png" when shots are asked for.
    void Shot(Player& p, const std::string& name) {
        if (!presenter) return;
        Player& other = &p == &a ? b : a;
        p.root.Get()->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, 0});
        other.root.Get()->GetComponent<ui::RectTransform>()->SetAnchoredPosition({1200, 0});
        Seconds(0.6);
        presenter->Draw();
        std::string error;
        EXPECT_TRUE(presenter->SaveScreenshot(std::string(clansscreenstest::Env("DELVMAR_TWO_PLAYERS_SHOTS")) + name + ".png", error))
            << error;
        a.root.Get()->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, 0});
        b.root.Get()->GetComponent<ui::RectTransform>()->SetAnchoredPosition({1200, 0});
        Frames(2);
    }

    // The page controls' back button of p's page stack.
    void Back(Player& p) {
        auto* stack = Landing(p)->fragmentsController.Get();
        ui::Button* back = stack->controls ? stack->controls->backButton.Get() : nullptr;
        if (back == nullptr || !back->GetGameObject()->ActiveInHierarchy()) back = stack->controls ? stack->controls->closeButton.Get() : nullptr;
        EXPECT_TRUE(Press(back)) << Dump(p);
        Seconds(1);
    }

    // Closes the clans screen with its close button and opens it again.
    void Reopen(Player& p) {
        auto* landing = Landing(p);
        ASSERT_NE(landing, nullptr);
        ui::Button* close = nullptr;
        for (auto& button : landing->closeButtons)
            if (button && button->GetGameObject()->ActiveInHierarchy()) close = button.Get();
        ASSERT_TRUE(Press(close));
        ASSERT_TRUE(Until([&] { return ControllerOf(p).CurrentPanel() == nullptr || Landing(p) == nullptr; })) << Dump(p);
        Seconds(1);
        p.core->Show(RootOf(p));
        ASSERT_TRUE(Until([&] { return Landing(p) != nullptr; }));
        Seconds(1);
    }

    // From the landing or the clan page, the clan page's invite button opens the invites page.
    void OpenInvites(Player& p) {
        if (Page<Clans::UI::ClanInfoFragment>(p) == nullptr) {
            ASSERT_TRUE(Press(Landing(p)->clanButton.Get()));
            ASSERT_TRUE(Until([&] { return Page<Clans::UI::ClanInfoFragment>(p) != nullptr; })) << Dump(p);
            Seconds(1);
        }
        auto* info = Page<Clans::UI::ClanInfoFragment>(p);
        ui::Button* invite = info->inviteButton.Get();
        if (invite == nullptr || !invite->GetGameObject()->ActiveInHierarchy())
            invite = info->headerRollable ? info->headerRollable->InviteButton() : nullptr;
        ASSERT_TRUE(invite != nullptr && invite->GetGameObject()->ActiveInHierarchy()) << Dump(p);
        ASSERT_TRUE(Press(invite));
        ASSERT_TRUE(Until([&] {
            auto* page = Page<Clans::UI::InvitesFragment>(p);
            return page != nullptr && page->linkText && !page->linkText->GetText().empty() && Reachable(page->linkCodeButton.Get());
        })) << Dump(p);
    }

    // Taps p's chat where it shows the text (a message opens its author's menu there).
    bool TapText(Player& p, const std::string& text) {
        for (auto* label : p.root.Get()->GetComponentsInChildren<ui::Text>()) {
            if (label->GetText() != text) continue;
            auto* view = label->GetGameObject()->GetComponentInParent<Clans::UI::Message>();
            if (view == nullptr) continue;
            Until([&] { return Reachable(view); }, std::chrono::seconds(5));
            driver->ClickAt(ui::testing::UiDriver::CenterOf(label->GetGameObject()));
            Frames(1);
            Seconds(0.5);
            return true;
        }
        return false;
    }
    // Answers the shown confirmation as its buttons would; its header, or empty without one.
    std::string AnswerAlert(bool accept) {
        auto* alerts = FeatureStorageUtils::Get<AlertsFeature>();
        auto alert = alerts != nullptr ? alerts->CurrentAlert() : nullptr;
        auto* yesNo = dynamic_cast<YesNoAlert*>(alert.get());
        if (yesNo == nullptr) return {};
        const std::string header = yesNo->header;
        alerts->ReleaseAlert(alert.get());
        DelegateUtils::SafeInvoke(accept ? yesNo->onActionCallback : yesNo->onCancelCallback);
        return header;
    }
    bool WaitRequest(const std::string& line, size_t times = 1) {
        return Until([&] {
            const std::string all = Requests();
            size_t n = 0;
            for (size_t at = all.find(line); at != std::string::npos; at = all.find(line, at + 1)) ++n;
            return n >= times;
        });
    }

    // The context menu's row with that text, tapped.
    bool TapMenu(Player& p, const std::string& label) {
        for (auto* row : p.root.Get()->GetComponentsInChildren<Clans::UI::IconTextMenuItemController>())
            if (row->text && row->text->GetText() == label) {
                const bool hit = driver->Click(row->GetGameObject());
                Seconds(0.5);
                return hit;
            }
        ADD_FAILURE() << "no menu row " << label << ": " << Dump(p);
        return false;
    }

    std::string Requests() const { return ReadFile(serverDir.Path() + "/servers.log"); }

    Clans::UI::LandingClanPanel* Landing(Player& p) { return dynamic_cast<Clans::UI::LandingClanPanel*>(ControllerOf(p).CurrentPanel()); }

    std::shared_ptr<Korvel::Dodevirur::EditableAtlas> atlas;
    std::unique_ptr<window::Presenter> presenter;
    int64_t clockShift = 0;
    int64_t trustedShift = 0;  // the referral client's trusted clock only
    ReferalsFeature* referals = nullptr;
    servers_test::TempDir serverDir;
    std::unique_ptr<servers_test::ServersProcess> server;
    NoServerPlayers players;
    GameServer::ServerConnection* connection = nullptr;
    Player a, b;
};

TEST_F(TwoPlayers, PlayTheClansTogether) {
    Tick();
    ASSERT_NO_FATAL_FAILURE(Register(a, "Amber"));
    ASSERT_NO_FATAL_FAILURE(Register(b, "Basalt"));
    Seconds(1.5);
    EXPECT_TRUE(Shows(a, "Amber") && Shows(a, "Create a clan")) << Dump(a);
    EXPECT_TRUE(Until([&] { return Shows(b, "Basalt") && Shows(b, "Find a clan"); })) << Dump(b);

    // A founds a private clan; its cost is taken once, after the server accepted it.
    ASSERT_TRUE(PressLabel(a, "Create a clan"));
    ASSERT_TRUE(Until([&] { return Page<Clans::UI::ClanEditFragment>(a) != nullptr; }));
    Seconds(1);
    auto* form = Page<Clans::UI::ClanEditFragment>(a);
    driver->Type(form->nameInput.Get(), "Amber Picks");
    form->nameInput->DeactivateInputField();
    Seconds(0.3);
    Press(form->clanPrivateToggle.Get());
    Seconds(0.3);
    Press(form->submitControl->submitButton.Get());
    ASSERT_TRUE(Until([&] { return a.core->State().IsUserInClan() && Page<Clans::UI::ClanEditFragment>(a) == nullptr; })) << Dump(a);
    Seconds(1.5);
    int spends = 0;
    for (const auto& call : a.game.calls) spends += call.what == "spend" && call.amount == 18000;
    EXPECT_EQ(spends, 1);
    EXPECT_TRUE(Shows(a, "Amber Picks")) << Dump(a);

    // B finds it in the world ranking.
    ASSERT_TRUE(PressLabel(b, "Find a clan"));
    ASSERT_TRUE(Until([&] { return Page<Clans::UI::ClanTopFragment>(b) != nullptr; }));
    Seconds(1);
    ASSERT_TRUE(PressLabel<ui::Toggle>(b, "World"));
    ASSERT_TRUE(Until([&] { return Shows(b, "Deep Diggers") && Shows(b, "Amber Picks"); })) << Dump(b);
    EXPECT_TRUE(Shows(b, "Ore Barons") && Shows(b, "#4")) << Dump(b);
    Shot(b, "rankings");

    // B finds it by name too, through the page's search form: open it, type, start the search.
    Seconds(1.5);
    auto* searching = Page<Clans::UI::ClanTopFragment>(b)->searching.Get();
    ASSERT_NE(searching, nullptr);
    auto* nameField = searching->clanNameInputField.Get();
    ASSERT_TRUE(Press(searching->searchButton.Get()));
    ASSERT_TRUE(searching->IsSearchEnabled());
    // The form opens with the name focused: B types at once. Two letters are not a name: only
    // the inactive search button shows.
    driver->TypeText("Am");
    ASSERT_TRUE(Until([&] { return nameField->GetText() == "Am"; })) << nameField->GetText();
    EXPECT_FALSE(searching->searchButton->GetGameObject()->ActiveInHierarchy());
    EXPECT_TRUE(searching->inactiveSearchButton->ActiveInHierarchy());
    driver->TypeText("ber");
    ASSERT_TRUE(Until([&] { return nameField->GetText() == "Amber" && searching->searchButton->GetGameObject()->ActiveInHierarchy(); }))
        << nameField->GetText();
    ASSERT_TRUE(Press(searching->searchButton.Get()));
    ASSERT_TRUE(WaitRequest("POST /clans/clan/search 200")) << Dump(b);
    const auto amberScore = servers::Db(serverDir.Path() + "/servers/servers.sqlite")
                                   .Int("SELECT score FROM clans WHERE title = 'Amber Picks'");
    auto found = [&] {
        std::vector<Clans::UI::ClanCellController*> shown;
        for (auto* cell : b.root.Get()->GetComponentsInChildren<Clans::UI::ClanCellController>())
            if (cell->GetGameObject()->ActiveInHierarchy()) shown.push_back(cell);
        return shown;
    };
    // Only the clans whose names hold the text: the seed's other clans are gone from the list.
    ASSERT_TRUE(Until([&] { return found().size() == 1 && found()[0]->titleText->GetText() == "Amber Picks"; })) << Dump(b);
    EXPECT_EQ(found()[0]->scoreText->GetText(), std::to_string(amberScore.value_or(-1))) << Dump(b);
    EXPECT_FALSE(Shows(b, "Deep Diggers")) << Dump(b);
    Shot(b, "search");

    // B asks to join, from the search's row.
    Seconds(1.5);
    ui::Button* row = nullptr;
    for (auto* cell : b.root.Get()->GetComponentsInChildren<Clans::UI::ClanCellController>())
        if (cell->titleText && cell->titleText->GetText() == "Amber Picks") row = cell->button.Get();
    ASSERT_TRUE(Press(row));
    ASSERT_TRUE(Until([&] { return Page<Clans::UI::ClanInfoFragment>(b) != nullptr && Shows(b, "Apply"); })) << Dump(b);
    Seconds(1);
    // The clan page shows its founder as its one member, online.
    EXPECT_TRUE(Shows(b, "Amber") && Shows(b, "Online") && Shows(b, "1/50")) << Dump(b);
    Shot(b, "clan_page_apply");
    ASSERT_TRUE(PressLabel(b, "Apply"));
    ASSERT_TRUE(Until([&] { return Requests().find("POST /clans/clan-user/join-clan 200") != std::string::npos; })) << Dump(b);
    Seconds(1.5);

    // A sees the request on the badge and accepts it.
    // A's chat shows no view of a join request; A opens the clan page, whose fresh view carries
    // the applicant, and the landing's badge counts him.
    ASSERT_TRUE(Press(Landing(a)->clanButton.Get()));
    ASSERT_TRUE(Until([&] { return Page<Clans::UI::ClanInfoFragment>(a) != nullptr; })) << Dump(a);
    // The page's view answers in real time: wait for it to reach A's state, not for a frame count.
    ASSERT_TRUE(Until([&] { return a.core->State().Clan() && a.core->State().Clan()->JoinRequests() > 0; })) << Dump(a);
    Seconds(1);
    Back(a);
    ASSERT_TRUE(Until([&] { return Landing(a)->clanRequests->CanShowRequests(); })) << Dump(a);
    Seconds(1);
    EXPECT_EQ(Landing(a)->clanRequests->requestCountText->GetText(), "1");
    ASSERT_TRUE(Press(Landing(a)->clanJoinRequestsButton.Get()));
    ASSERT_TRUE(Until([&] { return Page<Clans::UI::ClanJoinRequestsFragment>(a) != nullptr && Shows(a, "Basalt"); })) << Dump(a);
    EXPECT_FALSE(Shows(a, "years ago")) << Dump(a);
    Seconds(1);
    auto requests = a.root.Get()->GetComponentsInChildren<Clans::UI::JoinRequestCell>();
    ASSERT_EQ(requests.size(), 1u) << Dump(a);
    Shot(a, "join_requests");
    // The applicant, scored higher, does not push A down among the members.
    EXPECT_TRUE(Shows(a, "Your place: 1 of 1")) << Dump(a);
    ASSERT_TRUE(Press(requests[0]->acceptButton.Get()));
    ASSERT_TRUE(Until([&] { return Requests().find("POST /clans/clan-user/promote-user 200") != std::string::npos; })) << Dump(a);
    Seconds(1);
    // B leaves the rankings, closes the clans and comes back: the landing re-validates him.
    Back(b);
    ASSERT_NO_FATAL_FAILURE(Reopen(b));
    ASSERT_TRUE(Until([&] { return b.core->State().IsUserInClan() && Shows(b, "Amber Picks"); })) << Dump(b);
    EXPECT_TRUE(Until([&] { return Shows(b, "joined the clan"); })) << Dump(b);

    // A writes; B sees it after pulling the chat.
    Back(a);
    ASSERT_TRUE(Until([&] { return Landing(a)->fragmentsController->FragmentsCount() == 0; })) << Dump(a);
    ASSERT_NO_FATAL_FAILURE(Write(a, "Welcome, Basalt!"));
    ASSERT_TRUE(Until([&] { return Shows(a, "Welcome, Basalt!"); })) << Dump(a);
    Seconds(1);
    ASSERT_NO_FATAL_FAILURE(PullChat(b));
    ASSERT_TRUE(Until([&] { return Shows(b, "Welcome, Basalt!") && Shows(b, "Amber"); })) << Dump(b);

    // B answers; A's chat finds it by its own refresh: shown again a minute after its last load.
    ASSERT_NO_FATAL_FAILURE(Write(b, "Glad to dig with you"));
    ASSERT_TRUE(Until([&] { return Shows(b, "Glad to dig with you"); })) << Dump(b);
    EXPECT_FALSE(Shows(a, "Glad to dig with you"));
    for (Player* p : {&a, &b})
        Landing(*p)->feed->deviceClock = [this] { return std::chrono::system_clock::now() + std::chrono::seconds(clockShift); };
    ASSERT_TRUE(Press(Landing(a)->clanButton.Get()));
    ASSERT_TRUE(Until([&] { return Page<Clans::UI::ClanInfoFragment>(a) != nullptr; }));
    Seconds(1);
    EXPECT_TRUE(Until([&] { return Shows(a, "Basalt") && Shows(a, "2/50"); })) << Dump(a);
    // B joined moments ago: a member's time in the clan counts from one day.
    EXPECT_TRUE(Shows(a, "In the clan for 1 day")) << Dump(a);
    Shot(a, "clan_page_members");
    // A stays on the clan page for a minute.
    clockShift += 61;
    Back(a);
    ASSERT_TRUE(Until([&] { return Shows(a, "Glad to dig with you"); })) << Dump(a);
    Shot(a, "landing_chat_a");
    Shot(b, "landing_chat_b");

    // A promotes B from B's message, then removes him from the clan.
    // A first looks at B's profile from his name in the chat.
    ASSERT_TRUE(Press(ButtonWith(a.root.Get(), "Basalt")));
    ASSERT_TRUE(Until([&] { return Page<Clans::UI::ProfileFragment>(a) != nullptr; })) << Dump(a);
    ASSERT_TRUE(Until([&] { return Shows(a, "Profile") && Shows(a, "In the game for"); })) << Dump(a);
    Seconds(1);
    EXPECT_TRUE(Shows(a, "Amber Picks")) << Dump(a);
    Shot(a, "profile");
    Back(a);
    ASSERT_TRUE(TapText(a, "Glad to dig with you")) << Dump(a);
    ASSERT_TRUE(TapMenu(a, "Promote"));
    ASSERT_TRUE(WaitRequest("POST /clans/clan-user/promote-user 200", 2)) << Dump(a);
    servers::Db db(serverDir.Path() + "/servers/servers.sqlite");
    EXPECT_EQ(db.Int("SELECT role FROM clan_users WHERE player_id = ?1 AND state = 0", {*b.game.id}), 2);
    ASSERT_TRUE(Until([&] { return Shows(a, "promoted"); })) << Dump(a);
    ASSERT_TRUE(TapText(a, "Glad to dig with you")) << Dump(a);
    ASSERT_TRUE(TapMenu(a, "Remove from clan"));
    Seconds(0.5);
    EXPECT_EQ(AnswerAlert(true), "Remove the player?");
    ASSERT_TRUE(WaitRequest("POST /clans/clan-user/kick-user 200")) << Dump(a);
    ASSERT_TRUE(Until([&] { return Shows(a, "removed"); })) << Dump(a);
    ASSERT_NO_FATAL_FAILURE(Reopen(b));
    ASSERT_TRUE(Until([&] { return Shows(b, "You were removed from the clan"); })) << Dump(b);

    // A sends B his invite link; B follows it and his game reports the install; A takes the
    // reward for it on the invites page and is paid once.
    ASSERT_NO_FATAL_FAILURE(OpenInvites(a));
    auto* invites = Page<Clans::UI::InvitesFragment>(a);
    const std::string link = invites->linkText->GetText();
    EXPECT_EQ(link, server->BaseUrl() + "/referrals/invite?player_id=" + *a.game.id);
    EXPECT_TRUE(Shows(a, "+50") && Shows(a, "Nobody has used your link yet.")) << Dump(a);
    // The clan's code, which finds it in a search.
    ASSERT_TRUE(a.core->State().Clan());
    const std::string code = a.core->State().Clan()->Tag();
    EXPECT_EQ(code.size(), 5u) << code;
    EXPECT_TRUE(Shows(a, "searching for its code #" + code + ".")) << Dump(a);
    Shot(a, "invites");
    ASSERT_EQ(link.rfind(server->BaseUrl(), 0), 0u) << link;
    EXPECT_EQ(servers_test::Get(server->BaseUrl(), link.substr(server->BaseUrl().size())).status, 200);
    const std::string rand = "b4s4lt";
    const Json installed = Json::parse(servers_test::Post(
        server->BaseUrl(), "/referrals/dev/record-install",
        servers_test::FormEncode({{"player_id", *b.game.id}, {"inviter_id", *a.game.id}, {"rand_key", rand},
                                  {"key", servers::Md5Hex(rand + *a.game.id + *b.game.id + b.game.key + "local-referrals-secret")}}))
                                             .body);
    ASSERT_EQ(installed.value("error_code", -1), 0) << installed.dump();
    Back(a);
    // The page reuses its list for the parameters' ten minutes of trusted time: A looks again later.
    trustedShift += 601;
    ASSERT_NO_FATAL_FAILURE(OpenInvites(a));
    invites = Page<Clans::UI::InvitesFragment>(a);
    ASSERT_TRUE(Until([&] { return invites->RewardButtons().size() == 1u && Shows(a, "Basalt"); })) << Dump(a);
    EXPECT_FALSE(Shows(a, "Nobody has used your link yet.")) << Dump(a);
    Seconds(1);
    Shot(a, "invites_reward");
    auto* reward = invites->RewardButtons().begin()->second.Get();
    ASSERT_NE(reward, nullptr);
    const RewardedItemPtr item = reward->Item();
    const double wallet = a.game.money;
    auto credits = [&] {
        std::vector<double> amounts;
        for (const auto& call : a.game.calls)
            if (call.what == "add") amounts.push_back(call.amount);
        return amounts;
    };
    ASSERT_TRUE(Press(reward->button.Get()));
    ASSERT_TRUE(Until([&] { return item->RewardTaken(); })) << Dump(a);
    EXPECT_EQ(credits(), std::vector<double>{50});
    EXPECT_EQ(a.game.money, wallet + 50);
    EXPECT_FALSE(reward->button->IsInteractable());
    servers::Db referrals(serverDir.Path() + "/servers/servers.sqlite");
    EXPECT_EQ(referrals.Int("SELECT taken FROM referral_installs WHERE installer_id = ?1", {*b.game.id}), 1);
    // A second take of the same install is refused by the server and pays nothing.
    bool refused = false;
    a.core->TakeInviteReward(
        *item, [](std::shared_ptr<RewardTakeAnswer>) { ADD_FAILURE() << "a second take was paid"; },
        [&](int64_t, const std::string&) { refused = true; });
    ASSERT_TRUE(Until([&] { return refused; }));
    EXPECT_EQ(credits(), std::vector<double>{50});
    EXPECT_EQ(a.game.money, wallet + 50);
    // Back on the page, the install is among the taken ones.
    Back(a);
    ASSERT_NO_FATAL_FAILURE(OpenInvites(a));
    invites = Page<Clans::UI::InvitesFragment>(a);
    ASSERT_TRUE(Until([&] { return Shows(a, "Basalt"); })) << Dump(a);
    EXPECT_TRUE(invites->RewardButtons().empty());
    EXPECT_EQ(invites->collectedRoot->GetGameObject()->GetComponentsInChildren<Clans::UI::InviteCellController>().size(), 1u);
    Back(a);
    Back(a);
    ASSERT_TRUE(Until([&] { return Landing(a)->fragmentsController->FragmentsCount() == 0; })) << Dump(a);

    // B joins a seed clan of the running battle: the battle's card shows in his header.
    ASSERT_TRUE(PressLabel(b, "Find a clan"));
    ASSERT_TRUE(Until([&] { return Page<Clans::UI::ClanTopFragment>(b) != nullptr; }));
    Seconds(1);
    ASSERT_TRUE(PressLabel<ui::Toggle>(b, "World"));
    ASSERT_TRUE(Until([&] { return Shows(b, "Deep Diggers"); })) << Dump(b);
    Seconds(1.5);
    ui::Button* diggers = nullptr;
    for (auto* cell : b.root.Get()->GetComponentsInChildren<Clans::UI::ClanCellController>())
        if (cell->titleText && cell->titleText->GetText() == "Deep Diggers") diggers = cell->button.Get();
    ASSERT_TRUE(Press(diggers));
    // The page's own "Join requests" title holds the word too: wait for the button.
    ASSERT_TRUE(Until([&] {
        return Page<Clans::UI::ClanInfoFragment>(b) != nullptr && ButtonWith(b.root.Get(), "Join") != nullptr;
    })) << Dump(b);
    Seconds(1);
    ASSERT_TRUE(PressLabel(b, "Join"));
    ASSERT_TRUE(Until([&] { return b.core->State().IsUserInClan() && Page<Clans::UI::ClanInfoFragment>(b) == nullptr; },
                      std::chrono::seconds(20)))
        << Dump(b);
    Seconds(1);
    Back(b);
    ASSERT_TRUE(Until([&] { return Landing(b)->fragmentsController->FragmentsCount() == 0; })) << Dump(b);
    ASSERT_TRUE(Until([&] { return b.root.Get()->GetComponentInChildren<Clans::UI::BattleCardView>() != nullptr; })) << Dump(b);
    auto* card = b.root.Get()->GetComponentInChildren<Clans::UI::BattleCardView>();
    Seconds(1.5);
    EXPECT_EQ(card->titleText->GetText(), "Battle");
    Shot(b, "battle_card");
    EXPECT_NE(card->timeText->GetText().find("2d 2"), std::string::npos) << card->timeText->GetText();

    // Its page: the battle's clans in ranking order, B's own clan marked.
    ASSERT_TRUE(Press(card->button.Get()));
    ASSERT_TRUE(Until([&] { return Page<Clans::UI::BattlePageView>(b) != nullptr; })) << Dump(b);
    auto* battle = Page<Clans::UI::BattlePageView>(b);
    auto title = [&](size_t i) { return battle->Rows().size() > i && battle->Rows()[i] ? battle->Rows()[i]->titleText->GetText() : std::string(); };
    ASSERT_TRUE(Until([&] { return battle->Rows().size() == 3u && title(0) != "..." && title(1) != "..." && title(2) != "..."; }))
        << Dump(b);
    Seconds(1);
    // The battle's clans in its ranking order (scores falling), B's own clan marked.
    const auto& entries = battle->BattleEvent()->Battle()->ClansData();
    ASSERT_EQ(entries.Count(), 3);
    size_t ore = 3;
    for (size_t i = 0; i < 3; ++i) {
        const auto& clanRow = battle->Rows()[i];
        EXPECT_EQ(clanRow->placeText->GetText(), "#" + std::to_string(i + 1));
        ASSERT_TRUE(clanRow->clan);
        EXPECT_EQ(clanRow->clan->Id(), entries[i]->id);
        if (i > 0) {
            EXPECT_LE(entries[i]->Score, entries[i - 1]->Score);
        }
        EXPECT_EQ(clanRow->ownMark->ActiveSelf(), title(i) == "Deep Diggers") << title(i);
        // Each row shows its clan's emblem.
        const auto* emblem = dynamic_cast<const Clans::PredefinedIcon*>(clanRow->clan->Icon().get());
        ASSERT_NE(emblem, nullptr) << title(i);
        ui::Image* image = clanRow->iconView->Image();
        ASSERT_TRUE(image->Enabled() && image->GetSprite() && clanRow->iconView->GetGameObject()->ActiveInHierarchy()) << title(i);
        if (!atlas) {
            EXPECT_EQ(image->GetSprite()->name, "emblem_" + std::to_string(emblem->Id()) + "_small") << title(i);
        }
        if (title(i) == "Ore Barons") ore = i;
    }
    EXPECT_TRUE(Shows(b, "Clan battle") && Shows(b, "Ends in 2d 2") && Shows(b, "Your clan")) << Dump(b);
    Shot(b, "battle_page");
    // From a row to its clan's page.
    ASSERT_LT(ore, 3u) << Dump(b);
    ASSERT_TRUE(Press(battle->Rows()[ore]->clanButton.Get()));
    ASSERT_TRUE(Until([&] { return Page<Clans::UI::ClanInfoFragment>(b) != nullptr && Shows(b, "Boris"); })) << Dump(b);
    Back(b);
    Back(b);

    // B leaves his clan; A disbands his.
    ASSERT_TRUE(Press(Landing(b)->clanButton.Get()));
    ASSERT_TRUE(Until([&] { return Page<Clans::UI::ClanInfoFragment>(b) != nullptr && Shows(b, "Leave"); })) << Dump(b);
    Seconds(1);
    ASSERT_TRUE(PressLabel(b, "Leave"));
    Seconds(0.5);
    EXPECT_EQ(AnswerAlert(true), "Leave the clan?");
    ASSERT_TRUE(WaitRequest("POST /clans/clan-user/leave-clan 200")) << Dump(b);
    ASSERT_TRUE(Until([&] { return !b.core->State().IsUserInClan() && Shows(b, "Find a clan"); })) << Dump(b);

    ASSERT_TRUE(Press(Landing(a)->clanButton.Get()));
    ASSERT_TRUE(Until([&] { return Page<Clans::UI::ClanInfoFragment>(a) != nullptr && Shows(a, "Edit"); })) << Dump(a);
    Seconds(1);
    ASSERT_TRUE(PressLabel(a, "Edit"));
    ASSERT_TRUE(Until([&] { return Page<Clans::UI::ClanEditFragment>(a) != nullptr && Shows(a, "Disband the clan"); })) << Dump(a);
    Seconds(1);
    ASSERT_TRUE(PressLabel(a, "Disband the clan"));
    Seconds(0.5);
    EXPECT_NE(AnswerAlert(true), "");
    ASSERT_TRUE(WaitRequest("POST /clans/clan/delete 200")) << Dump(a);
    ASSERT_TRUE(Until([&] { return !a.core->State().IsUserInClan() && Shows(a, "Create a clan"); })) << Dump(a);
    EXPECT_EQ(db.Int("SELECT COUNT(*) FROM clans WHERE title = 'Amber Picks'"), 0);
    EXPECT_EQ(db.Int("SELECT COUNT(*) FROM clan_users WHERE player_id IN (?1, ?2) AND state = 0", {*a.game.id, *b.game.id}), 0);
}

}  // namespace
