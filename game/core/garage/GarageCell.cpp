/*
 * Switches a garage cell's view between ready, locked, waiting for a higher engine level, and paid
 * by advert. The setters overwrite one another's objects and keep no state beyond the cached level
 * word, so the last call decides what is seen. An advert cell therefore needs
 * SetAdsUpgradeState(true) after the other two setters, since both of them also set the money bar.
 */
#include "game/core/garage/GarageCell.h"

#include <string>

#include "game/core/text/DelvmarLocalizator.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

namespace {
void Show(const engine::Ref<engine::GameObject>& go, bool show) { engine::SetActiveIfAlive(go, show); }
void Show(const engine::Ref<ui::Text>& text, bool show) {
    if (auto* t = text.Get()) t->GetGameObject()->SetActive(show);
}
constexpr engine::Color kGrey{0.7f, 0.7f, 0.7f, 1.0f};
}  // namespace

void GarageCell::SetInactiveBtnState(bool state) {
    Show(engineLvlLable, false);
    Show(upText, true);
    Show(moneyBar, true);
    Show(inactiveBackImage, state);
    Show(needEngineBackImage, state);
    Show(inactiveBtnState, state);
    if (auto* t = upText.Get()) t->color = state ? lockTextColor : redyTextColor;
    Show(activeBackImage, !state);
    if (auto* p = progressImage.Get()) p->color = state ? kGrey : engine::Color{1, 1, 1, 1};
}

void GarageCell::SetNeedEngineLvlState(bool state, int32_t needLvl) {
    Show(upText, !state);
    Show(activeBackImage, !state);
    Show(moneyBar, !state);
    Show(inactiveBackImage, !state);
    Show(needEngineBackImage, state);
    Show(inactiveBtnState, state);
    Show(engineLvlLable, state);
    if (auto* t = engineLvlText.Get()) {
        if (!levelWord_) levelWord_ = DelvmarLocalizator::GetLocalizationString("BEAM_PRE_LVL", Modificator::ToUpper);
        t->SetText(std::to_string(needLvl) + " " + *levelWord_);
    }
    if (auto* p = progressImage.Get()) p->color = kGrey;
}

void GarageCell::SetAdsUpgradeState(bool state) {
    Show(adsBtnState, state);
    Show(moneyBar, !state);
}

// Reads the label's own active flag, so a later SetInactiveBtnState, which hides the label, ends
// the waiting state as well.
bool GarageCell::NeedEngineShown() const {
    const auto* label = engineLvlLable.Get();
    return label != nullptr && label->ActiveSelf();
}

}  // namespace Korvel::Delvmar
