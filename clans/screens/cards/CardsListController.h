/*
 * Declares the strip controller and the state its scroll handling shares. Both arrow indices are
 * positions in the marks list, so they hold only until that list is sorted or shortened again.
 */
#pragma once

#include <vector>

#include "clans/screens/cards/Cards.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"

namespace Clans::UI {

// The landing panel's strip of cards, with arrows to marked cards out of view.
class CardsListController : public engine::Component {
public:
    static constexpr float moveTime = 0.2f;

    engine::Ref<ui::Button> movePrevButton;
    engine::Ref<ui::Button> moveNextButton;
    engine::Ref<ui::ScrollRect> scroll;
    engine::Ref<ui::HorizontalLayoutGroup> contentGroup;

    void Inject(ClanCore* core, ClansConfiguration* configuration, FragmentsController* fragmentsController);
    void UpdateCards();
    void OnCardAdded(const std::vector<BaseCard*>& inCards);
    void MovePreviousItem();
    void MoveNextItem();

    ClanCore* Core() const { return core; }
    ClansConfiguration* Configuration() const { return configuration; }
    FragmentsController* Fragments() const { return fragmentsController.Get(); }
    int PrevIndex() const { return prevIndex; }
    int NextIndex() const { return nextIndex; }
    const std::vector<engine::Ref<BaseCard>>& Cards() const { return cards; }
    const std::vector<engine::Ref<CardActivityMark>>& Marks() const { return marks; }
    // Where MoveToIndex would move the content for that mark.
    float TargetX(int index) const;

    void Start() override;
    void OnDestroy() override;

private:
    void SetupCard(BaseCard* card);
    void SortMarks();
    bool Counts(int index) const;
    bool OnLeft(int index, float c) const;
    bool OnRight(int index, float c) const;
    float ContentX() const;
    float ViewportWidth() const;
    void FullCheckMoveButtons();
    void UpdateButtons();
    void OnScroll();
    void OnScrollRight(float c);
    void OnScrollLeft(float c);
    void MoveToIndex(int index);

    // Not owned, and null until Inject.
    ClanCore* core = nullptr;
    ClansConfiguration* configuration = nullptr;
    engine::Ref<FragmentsController> fragmentsController;
    // Rect of the scroll view itself, whose width serves as the viewport width; empty before
    // Start, which makes that width 0.
    engine::Ref<ui::RectTransform> scrollRt;
    // Content x at Start or at the last scroll event; OnScroll compares the new x with it to tell
    // the direction.
    float prevScrollX = 0;
    std::vector<engine::Ref<BaseCard>> cards;
    // Filled only from cards that have a mark and sorted by sibling index, so positions here do
    // not match those in cards.
    std::vector<engine::Ref<CardActivityMark>> marks;
    // The nearest counted mark off the left edge, or -1 for none, which hides the arrow; nextIndex
    // is the same for the right edge.
    int prevIndex = -1;
    int nextIndex = -1;
    bool started = false;
};

}  // namespace Clans::UI
