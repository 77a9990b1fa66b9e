#pragma once

#include <memory>
#include <vector>

#include "clans/screens/events/EventCards.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Clans::UI {

// The battle's card in the landing header: what the battle is doing with its time left, and the
// own clan's place; a tap opens the battle page.
class BattleCardView : public BattleEventCard {
public:
    engine::Ref<ui::Text> titleText;
    engine::Ref<ui::Text> timeText;
    engine::Ref<ui::Text> placeText;
    engine::Ref<ui::Button> button;

    BattleCardView() = default;
    void ExternalCheck() override { UpdateTexts(); }
    void Start() override;
    // The texts for the current state and time.
    void UpdateTexts();

    // The engine copies templates through this.
    BattleCardView(const BattleCardView&) = default;

protected:
    void OnTick() override;
    void OnStateChanged() override { UpdateTexts(); }
    void OnStartLoadingRatingData() override { ownPlace = 0; }
    void SetupClansData(const std::vector<std::shared_ptr<BattleClanData>>& clansData) override {
        clansCount = static_cast<int>(clansData.size());
    }
    void OnClanLoaded(int position, const std::shared_ptr<Clans::Clan>& clan,
                      const std::shared_ptr<BattleClanData>& data) override;

private:
    int ownPlace = 0;
    int clansCount = 0;
};

namespace BattleCardTemplates {
// The card template (inactive, under a hidden holder).
BattleCardView* BuildBattleCard();
}  // namespace BattleCardTemplates

}  // namespace Clans::UI
