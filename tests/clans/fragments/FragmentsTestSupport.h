#pragma once

#include <string>
#include <vector>

#include "clans/fragments/Fragment.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UiFactory.h"

namespace fragmentstest {

// A page of any kind, for the stacks the pages of later screens do not fill yet.
class TestPage : public Clans::UI::Fragment {
public:
    FragmentKind kind = FragmentKind::Player;
    std::vector<std::string>* trace = nullptr;  // "focus", "lost" and "destroy" with the kind
    bool handlesBack = false;

    FragmentKind Kind() const override { return kind; }
    void OnFocus() override { Note("focus"); }
    void LostFocus() override { Note("lost"); }
    bool BackRequest() override { return handlesBack; }
    void OnPageDestroy() override {
        Fragment::OnPageDestroy();
        Note("destroy");
    }

private:
    void Note(const char* what) {
        if (trace != nullptr) trace->push_back(std::string(what) + " " + Clans::UI::FragmentKindName(kind));
    }
};

// An inactive-held page template of that kind whose container is as wide as the screen.
inline engine::GameObject* PageTemplate(FragmentKind kind, engine::GameObject* holder,
                                        std::vector<std::string>* trace = nullptr) {
    auto* rect = ui::CreateRect("Page", holder, {1080, 1920});
    auto* page = rect->GetGameObject()->AddComponent<TestPage>();
    page->kind = kind;
    page->trace = trace;
    page->container = ui::CreateRect("Container", rect, {1080, 1920});
    return rect->GetGameObject();
}

}  // namespace fragmentstest
