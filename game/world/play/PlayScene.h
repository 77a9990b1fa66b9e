#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/ads/AdvertServices.h"
#include "game/world/shop/Shop.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphics.h"

namespace engine {
class GameObject;
}

namespace Korvel::Delvmar {

class DrillGarageAdapter;
namespace Drill {
struct DrillScene;
}
class GameController;
class Garage;
class Roulette;
namespace Drop {
class BoostLableController;
namespace Managers {
class BoostManager;
class BoostLablePositionCorrector;
}  // namespace Managers
}  // namespace Drop

// The scene's values of the garage, boosts and roulette: the "play" section of main_scene.json.
struct PlaySceneSettings {
    static constexpr const char* kSection = "play";
    float rotationSpeed = 720.0f;
    float minimumSpeed = 60.0f;
    int countRoundForStop = 3;
    std::array<float, 5> targets{36.0f, 108.0f, 180.0f, 252.0f, 324.0f};

    // A value that is missing, of the wrong type or out of range keeps its default and is named in
    // problems.
    static PlaySceneSettings Parse(std::string_view text, std::vector<std::string>* problems = nullptr);
    static PlaySceneSettings Load();
};

// The game's attribution events for the adverts, the shop and the locations, while it exists.
class AttributionSink : public engine::Component, public IAdvertAttribution, public IPurchaseAttribution {
public:
    void Awake() override;
    void OnDestroy() override;

    void RewardedStartEvent() override;
    void RewarderFinishEvent() override;
    void RewardedClickEvent() override;
    void InterstitialStartEvent() override;
    void InterstitialFinishEvent() override;
    void InterstitialClickEvent() override;
    void RevenueAllEvent(double amount, const std::string& currency) override;
    void UniquePlayerEvent() override;
};

// The amount of one of the roulette's packs on its wheel: what the pack pays now.
class RoulettePackAmount : public engine::Component {
public:
    engine::Ref<Roulette> roulette;
    int index = 0;
    engine::Ref<ui::Text> text;
    void Update() override;
};

struct PlayPieces {
    Garage* garage = nullptr;
    engine::GameObject* garageWindow = nullptr;
    Drop::Managers::BoostManager* boost = nullptr;
    Drop::Managers::BoostLablePositionCorrector* labelStack = nullptr;
    Drop::BoostLableController* boostLabels = nullptr;
    Roulette* roulette = nullptr;
    engine::GameObject* rouletteWindow = nullptr;
    engine::GameObject* winWindow = nullptr;
    AttributionSink* attribution = nullptr;
};

// The garage window with its four cells, the click-boost button, the boost labels and their
// stacking, the roulette and its win window on a canvas of their own, and the attribution events.
// After the mining loop: the roulette window replaces the loop's own, and the garage spends
// through the loop. The garage's drill is given by ConnectGarageToDrill.
PlayPieces BuildPlay(const PlaySceneSettings& settings, GameController* game);

// The garage's drill: the scene's drill and its templates, and its picture in the garage window.
DrillGarageAdapter* ConnectGarageToDrill(const PlayPieces& play, const Drill::DrillScene& drill);

}  // namespace Korvel::Delvmar
