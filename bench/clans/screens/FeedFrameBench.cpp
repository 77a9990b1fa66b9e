// A chat of 10,000 messages costs per frame what the same chat costs at 100: idle and while it
// scrolls. The floor is the same feed with 100 messages, run in the same program, interleaved;
// each sample is 20 frames of one feed, the other feed's list hidden.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Floor.h"
#include "clans/screens/chat/ChatTemplates.h"
#include "clans/screens/chat/FeedController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiFactory.h"

namespace {

// Items newest first: author blocks of five, a notice every eleventh item, the page's own ids.
std::vector<Clans::FeedItem> FeedPage(int first, int count) {
    std::vector<Clans::FeedItem> items;
    for (int i = first; i < first + count; ++i) {
        const bool notice = i % 11 == 5;
        const nlohmann::ordered_json json = {{"id", 1000000 - i},
                                             {"player_id", "p" + std::to_string(i / 5 % 7)},
                                             {"date", 10000000 - i * 10},
                                             {"type", notice ? 304 : 311},
                                             {"info", {{"message", "message " + std::to_string(i)}}}};
        items.emplace_back(json);
    }
    return items;
}

// One chat with `messages` items placed in pages of 100, as paging places them.
struct Chat {
    Chat(const Clans::ClanFullSettings& settings, int messages) {
        // The feed is a copy of its template, as the landing panel's copy holds it.
        canvas = ui::CreateCanvas("Canvas", {1080, 1920}, 0.0f);
        auto* templates = ui::CreateStretchedRect("Templates", canvas->GetGameObject());
        templates->GetGameObject()->SetActive(false);
        Clans::UI::FeedController* made = Clans::UI::ChatTemplates::BuildFeed(templates, 0);
        // Injected before its first activation, as the panel does.
        auto* holder = ui::CreateStretchedRect("Holder", canvas->GetGameObject());
        holder->GetGameObject()->SetActive(false);
        feed = engine::Instantiate(made, holder->GetGameObject());
        feed->Inject(nullptr, &settings, nullptr, nullptr, nullptr, nullptr);
        holder->GetGameObject()->SetActive(true);
        for (int first = 0, page = 1; first < messages; first += 100, ++page)
            feed->UpdateFeed(FeedPage(first, std::min(100, messages - first)), page, page == 1, false);
        content = feed->feedScroll->Content();
    }
    ui::Canvas* canvas = nullptr;
    Clans::UI::FeedController* feed = nullptr;
    ui::RectTransform* content = nullptr;
    float y = 0, step = -45;
    size_t farthestRow = 0;  // the farthest the views moved from the newest message
};

struct Pair {
    engine::Engine engine{[] {
        engine::EngineOptions options;
        options.dataDir = std::filesystem::temp_directory_path() / "delvmar-bench-feed-frame";
        return options;
    }()};
    std::shared_ptr<Clans::ClansConfiguration> configuration = std::make_shared<Clans::ClansConfiguration>();
    std::unique_ptr<Clans::ClanFullSettings> settings;
    std::unique_ptr<Chat> small, large;
    Pair() {
        engine::Screen::SetSize(1080, 1920);
        Clans::UI::ChatTemplates::FillMessages(configuration->messages);
        settings = std::make_unique<Clans::ClanFullSettings>(configuration, Clans::ClanParams(), std::nullopt, std::nullopt,
                                                             std::nullopt, SubscriptionSpritesContainer{});
        small = std::make_unique<Chat>(*settings, 100);
        large = std::make_unique<Chat>(*settings, 10000);
        // Both chats run in the same engine: each frame draws one of them, the other hidden.
        Show(small.get());
        engine.Tick(1.0 / 60);
    }
    // The feed shows and hides its list itself; hiding the whole feed would make its next showing
    // a reload, so the other chat's list is hidden the way the feed hides it.
    void Show(Chat* shown) {
        small->feed->feedContainer->SetActive(shown == small.get());
        large->feed->feedContainer->SetActive(shown == large.get());
        engine.Tick(1.0 / 60);
    }
};

// The same motion on both chats: back and forth over the newest 80 messages, 45 units a frame
// (the content moves down to show older messages).
void ScrollFrame(Pair& p, Chat& c) {
    c.y += c.step;
    if (c.y < -80 * 120 || c.y > 0) c.step = -c.step;
    c.content->SetAnchoredPosition({c.content->AnchoredPosition().x, c.y});
    p.engine.Tick(1.0 / 60);
    c.farthestRow = std::max(c.farthestRow, c.feed->FirstShownRow());
}

// Interleaved samples, the median of their pairs' ratios (so a busy neighbour slows both sides
// alike). Before each sample, untimed, that side's page is shown and the other hidden, so switching
// pages is never part of a frame's cost.
void Compare(benchmark::State& state, double limit, Pair& p, const std::function<void()>& floor,
             const std::function<void()>& subject) {
    benchsupport::CompareToFloor(state, limit, floor, subject,
                                 benchsupport::EachSide([&] { p.Show(p.small.get()); }, [&] { p.Show(p.large.get()); }), 0.45);
}

// A view per message would cost the long chat at every frame, and hidden views the floor's frame
// too: the long chat may hold no more views than the short one.
void CheckViews(benchmark::State& state, Pair& p) {
    if (p.large->feed->MessageRows() != 10000u || p.small->feed->MessageRows() != 100u)
        benchsupport::Fail(state, "the messages were not placed");
    const size_t smallViews = p.small->content->GetGameObject()->ChildCount();
    const size_t largeViews = p.large->content->GetGameObject()->ChildCount();
    if (p.large->feed->ShowedMessages().size() > p.small->feed->ShowedMessages().size() || largeViews > smallViews)
        benchsupport::Fail(state, "the long chat holds more views than the short one");
    state.counters["views"] = static_cast<double>(p.large->feed->ShowedMessages().size());
}

void BM_FeedIdleFrame10000AgainstTheSameChatAt100(benchmark::State& state) {
    Pair p;
    CheckViews(state, p);
    Compare(
        state, 2.0, p, [&] { for (int i = 0; i < 20; ++i) p.engine.Tick(1.0 / 60); },
        [&] { for (int i = 0; i < 20; ++i) p.engine.Tick(1.0 / 60); });
}
BENCHMARK(BM_FeedIdleFrame10000AgainstTheSameChatAt100)->Apply(benchsupport::Comparison);

void BM_FeedScrollFrame10000AgainstTheSameChatAt100(benchmark::State& state) {
    Pair p;
    Compare(
        state, 2.0, p, [&] { for (int i = 0; i < 20; ++i) ScrollFrame(p, *p.small); },
        [&] { for (int i = 0; i < 20; ++i) ScrollFrame(p, *p.large); });
    CheckViews(state, p);
    // The motion reaches rows that had no view at first, on both chats (a run without checks is
    // one sample, too short to leave the first rows).
    if (benchsupport::kChecks && (p.large->farthestRow < 40 || p.small->farthestRow < 40))
        benchsupport::Fail(state, "the views did not follow the scroll");
    state.counters["farthest_row"] = static_cast<double>(p.large->farthestRow);
}
BENCHMARK(BM_FeedScrollFrame10000AgainstTheSameChatAt100)->Apply(benchsupport::Comparison);

}  // namespace
