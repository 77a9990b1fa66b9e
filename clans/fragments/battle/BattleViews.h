#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clans/fragments/battle/BattleEventFragment.h"
#include "clans/widgets/CommonViews.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace Clans::UI {

// Time left as the battle views write it: "2d 5h" beyond a day, else "05:04:03".
std::string BattleTimeText(int64_t seconds);
// The trusted time, or none before the clans core exists.
int64_t BattleNow(ClanCore* core);

// One clan of the battle page: its place, emblem, name, score, the own-clan mark, and the two
// ways on (the clan's page, its best member's profile).
class BattleClanRow : public engine::Component {
public:
    engine::Ref<ui::Text> placeText;
    engine::Ref<PredefinedIconView> iconView;
    engine::Ref<ui::Text> titleText;
    engine::Ref<ui::Text> scoreText;
    engine::Ref<engine::GameObject> ownMark;
    engine::Ref<ui::Button> clanButton;
    engine::Ref<ui::Button> bestButton;
    engine::Ref<ui::Text> bestText;

    std::shared_ptr<Clans::Clan> clan;
    std::shared_ptr<ClanUser> best;
};

// The battle page's look: the time left, then the clans in ranking order.
class BattlePageView : public BattleEventFragment {
public:
    engine::Ref<ui::Text> timeText;
    engine::Ref<ui::RectTransform> list;
    engine::Ref<engine::GameObject> rowTemplate;
    engine::Ref<ui::Text> emptyText;

    BattlePageView() = default;
    const std::vector<engine::Ref<BattleClanRow>>& Rows() const { return rows; }

    // The engine copies templates through this.
    BattlePageView(const BattlePageView&) = default;

protected:
    void OnTick() override { UpdateTime(); }
    void OnStartLoadingRatingData() override;
    void SetupClansData(const std::vector<std::shared_ptr<BattleClanData>>& clansData) override;
    void OnClanLoaded(int position, const std::shared_ptr<Clans::Clan>& clan,
                      const std::shared_ptr<BattleClanData>& data) override;
    void OnPageStart() override;

private:
    void UpdateTime();
    std::vector<engine::Ref<BattleClanRow>> rows;
};

namespace BattleTemplates {
// The page template (inactive, under a hidden holder).
BattlePageView* BuildBattlePage();
}  // namespace BattleTemplates

}  // namespace Clans::UI
