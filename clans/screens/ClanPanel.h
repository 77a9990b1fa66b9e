#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "clans/core/config/ClansConfiguration.h"
#include "clans/fragments/FragmentsController.h"
#include "framework/core/BackPressListener.h"
#include "platform/engine/Component.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Graphics.h"

class ClanCore;

namespace Clans::UI {

class ClansController;

// The base of the clans panels: injected core, controller and settings; slides and fades the
// panel in and out, answers the back button and reports its closing to the controller.
class ClanPanel : public engine::Component, public IBackPressListener {
public:
    engine::Ref<ui::CanvasGroup> backgroundGroup;
    engine::Ref<ui::CanvasGroup> contentGroup;
    engine::Ref<ui::RectTransform> contentRoot;
    tween::Ease contentEase = tween::Ease::OutQuad;
    float transitionStep = 0.2f;

    // The class name the log lines show.
    virtual const char* ClassName() const = 0;

    void Inject(ClanCore* core, ClansController* controller, const ClanFullSettings* settings);
    void Open() { Show(true); }
    void Close() { Hide(true); }
    void Hide(bool notify);
    void Showed() { processing = false; }
    bool Processing() const { return processing; }

    bool OnBackPress() override { return ProcessBackPress(); }
    virtual bool ProcessBackPress();
    virtual void InjectFinished();
    virtual void Show(bool notify);
    virtual void CancelTransition();
    virtual bool CloseRequest();
    virtual void Hided();

    ClanCore* Core() const { return core; }
    ClansController* Controller() const { return controller; }
    const ClanFullSettings* Settings() const { return settings; }
    ClansConfiguration* Configuration() const { return settings != nullptr ? settings->configuration.get() : nullptr; }

    void OnDestroy() final { DestroyHandler(); }

protected:
    ClanPanel() = default;
    ClanPanel(const ClanPanel&) = default;
    virtual void DestroyHandler();

    bool processing = false;

private:
    ClanCore* core = nullptr;
    ClansController* controller = nullptr;
    const ClanFullSettings* settings = nullptr;
};

// The panel of one page opened directly from the game; it goes when its last page closes.
class FragmentsPanel : public ClanPanel {
public:
    engine::Ref<FragmentsController> fragmentsController;

    const char* ClassName() const override { return "FragmentsPanel"; }
    void InjectFinished() override;
    void ShowFragment(FragmentKind kind);
    void ShowCustomFragment(const std::string& fragmentKey, const nlohmann::ordered_json& data);
};

}  // namespace Clans::UI
