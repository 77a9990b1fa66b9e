/*
 * Runs a horizontally scrolling strip of cards whose two arrows lead to the nearest cards with
 * pending events beyond either edge. Start collects the child cards and OnCardAdded takes later
 * ones; both go through SetupCard, then SortMarks, then FullCheckMoveButtons, which finds
 * prevIndex and nextIndex from scratch. OnScroll afterwards adjusts those indices step by step,
 * relying on the marks being sorted. An arrow click ends in MoveToIndex, which tweens the content
 * to the position TargetX computes.
 */
#include "clans/screens/cards/CardsListController.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

void CardsListController::Inject(ClanCore* coreValue, ClansConfiguration* configurationValue, FragmentsController* fragments) {
    core = coreValue;
    configuration = configurationValue;
    fragmentsController = engine::Ref<FragmentsController>(fragments);
    // Cards already set up (the strip started first) take the late values too.
    for (auto& card : cards) {
        if (auto* target = card.Get()) target->Inject(core, configuration, fragmentsController.Get());
    }
}

void CardsListController::Start() {
    started = true;
    if (auto* view = scroll.Get()) {
        scrollRt = view->GetComponent<ui::RectTransform>();
        view->onValueChanged.AddListener(engine::Guarded(engine::Ref<CardsListController>(this), [this](engine::Vector2) { OnScroll(); }));
    }
    // FullCheckMoveButtons below tests the marks against prevScrollX and, through scrollRt, the
    // viewport width, so both are set before it runs.
    prevScrollX = ContentX();
    const engine::Ref<CardsListController> self(this);
    if (auto* button = movePrevButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { MovePreviousItem(); }));
    if (auto* button = moveNextButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { MoveNextItem(); }));
    for (auto* card : GetGameObject()->GetComponentsInChildren<BaseCard>(true)) {
        cards.emplace_back(card);
        SetupCard(card);
    }
    SortMarks();
    FullCheckMoveButtons();
}

void CardsListController::OnDestroy() {
    if (auto* view = scroll.Get(); view != nullptr && view->content) tween::CancelAll(view->content->GetGameObject());
}

void CardsListController::SetupCard(BaseCard* card) {
    card->Inject(core, configuration, fragmentsController.Get());
    if (CardActivityMark* mark = card->Mark()) {
        marks.emplace_back(mark);
        // A change of activity can alter which marks count anywhere in the strip, so everything is
        // rescanned instead of stepping from the old indices.
        mark->OnActivityChange().AddListener(engine::Guarded(engine::Ref<CardsListController>(this), [this] { FullCheckMoveButtons(); }));
    }
}

void CardsListController::OnCardAdded(const std::vector<BaseCard*>& inCards) {
    for (BaseCard* card : inCards) {
        if (card == nullptr) continue;
        // A second SetupCard would add the card's mark and listener twice. Repeats within inCards
        // are caught too, as each card is stored before the next is tested.
        const bool known = std::any_of(cards.begin(), cards.end(), [card](const engine::Ref<BaseCard>& c) { return c.Get() == card; });
        if (known) continue;
        cards.emplace_back(card);
        SetupCard(card);
    }
    SortMarks();
    FullCheckMoveButtons();
}

void CardsListController::UpdateCards() {
    for (auto& card : cards) {
        if (auto* target = card.Get()) target->CheckForUpdates();
    }
}

void CardsListController::SortMarks() {
    // Dead marks go first because the comparison dereferences both refs. Erasing and sorting shift
    // positions, so prevIndex and nextIndex are stale until FullCheckMoveButtons runs, which both
    // callers do next.
    std::erase_if(marks, [](const engine::Ref<CardActivityMark>& m) { return !m; });
    std::stable_sort(marks.begin(), marks.end(), [](const engine::Ref<CardActivityMark>& a, const engine::Ref<CardActivityMark>& b) {
        return a->GetGameObject()->SiblingIndex() < b->GetGameObject()->SiblingIndex();
    });
}

float CardsListController::ContentX() const {
    const auto* view = scroll.Get();
    return view != nullptr && view->content ? view->content->AnchoredPosition().x : 0;
}

float CardsListController::ViewportWidth() const { return scrollRt ? scrollRt->Width() : 0; }

// OnLeft and OnRight index and dereference without a check, so Counts has to pass before either is
// called.
bool CardsListController::Counts(int index) const {
    if (index < 0 || index >= static_cast<int>(marks.size())) return false;
    const CardActivityMark* mark = marks[static_cast<size_t>(index)].Get();
    return mark != nullptr && mark->GetGameObject()->ActiveInHierarchy() && mark->EventsCount() > 0;
}

bool CardsListController::OnLeft(int index, float c) const {
    auto* rect = marks[static_cast<size_t>(index)]->RectTransform();
    if (rect == nullptr) return false;
    // Tests the mark's right edge, shifted by the scroll position. With x 100, pivot 0.5, width 40
    // and c -130 it lies at 100 - 130 + 20 = -10, so the mark is wholly off to the left.
    return rect->AnchoredPosition().x + c + (1 - rect->Pivot().x) * rect->Width() < 0;
}

bool CardsListController::OnRight(int index, float c) const {
    auto* rect = marks[static_cast<size_t>(index)]->RectTransform();
    if (rect == nullptr) return false;
    // Tests the left edge: x 700, pivot 0.5, width 200 and c 0 put it at 600, beyond a viewport of
    // 500. A mark cut by an edge is on neither side.
    return rect->AnchoredPosition().x + c - rect->Pivot().x * rect->Width() > ViewportWidth();
}

void CardsListController::FullCheckMoveButtons() {
    const float c = prevScrollX;
    prevIndex = -1;
    nextIndex = -1;
    // With marks in strip order, the counted ones form a left, a visible and a right run.
    // prevIndex ends on the last of the left run, the one nearest the view; the first counted mark
    // not on the left closes that run and is itself tested for the right.
    bool leftScan = true;
    for (int i = 0; i < static_cast<int>(marks.size()); ++i) {
        if (!Counts(i)) continue;
        if (leftScan) {
            if (OnLeft(i, c)) {
                prevIndex = i;
                continue;
            }
            leftScan = false;
        }
        if (OnRight(i, c)) {
            nextIndex = i;
            break;
        }
    }
    UpdateButtons();
}

void CardsListController::UpdateButtons() {
    if (auto* button = movePrevButton.Get()) button->GetGameObject()->SetActive(prevIndex >= 0);
    if (auto* button = moveNextButton.Get()) button->GetGameObject()->SetActive(nextIndex >= 0);
}

void CardsListController::OnScroll() {
    const float c = ContentX();
    // A smaller x means the content moved left, so the view moved right.
    if (c < prevScrollX) OnScrollRight(c);
    else OnScrollLeft(c);
    prevScrollX = c;
    UpdateButtons();
}

void CardsListController::OnScrollRight(float c) {
    const int count = static_cast<int>(marks.size());
    if (nextIndex >= 0) {
        int found = -1;
        // Moving right can only bring right-hand marks into view, so no index before the old
        // nextIndex needs a test.
        for (int i = nextIndex; i < count; ++i) {
            if (Counts(i) && OnRight(i, c)) {
                found = i;
                break;
            }
        }
        nextIndex = found;
    }
    if (prevIndex < 0) {
        for (int i = 0; i < count; ++i) {
            if (Counts(i) && OnLeft(i, c)) prevIndex = i;
        }
    } else {
        // Only the next counted mark is tested, so prevIndex advances by at most one counted mark
        // per call.
        for (int i = prevIndex + 1; i < count; ++i) {
            if (!Counts(i)) continue;
            if (OnLeft(i, c)) prevIndex = i;
            break;
        }
    }
}

void CardsListController::OnScrollLeft(float c) {
    const int count = static_cast<int>(marks.size());
    if (prevIndex >= 0) {
        int found = -1;
        for (int i = std::min(prevIndex, count - 1); i >= 0; --i) {
            if (Counts(i) && OnLeft(i, c)) {
                found = i;
                break;
            }
        }
        prevIndex = found;
    }
    if (nextIndex <= 0) {
        // Without a break the lowest match wins, the mark nearest the view. Index 0 comes here
        // too, as no mark lies before it to step to.
        for (int i = count - 1; i >= 0; --i) {
            if (Counts(i) && OnRight(i, c)) nextIndex = i;
        }
    } else {
        for (int i = std::min(nextIndex, count) - 1; i >= 0; --i) {
            if (!Counts(i)) continue;
            if (OnRight(i, c)) nextIndex = i;
            break;
        }
    }
}

void CardsListController::MovePreviousItem() {
    if (prevIndex < 0 || prevIndex >= static_cast<int>(marks.size()) || !marks[static_cast<size_t>(prevIndex)]) {
        if (auto* button = movePrevButton.Get()) button->GetGameObject()->SetActive(false);
        return;
    }
    MoveToIndex(prevIndex);
}

void CardsListController::MoveNextItem() {
    if (nextIndex < 0 || nextIndex >= static_cast<int>(marks.size()) || !marks[static_cast<size_t>(nextIndex)]) {
        if (auto* button = moveNextButton.Get()) button->GetGameObject()->SetActive(false);
        return;
    }
    MoveToIndex(nextIndex);
}

float CardsListController::TargetX(int index) const {
    auto* rect = marks[static_cast<size_t>(index)]->RectTransform();
    const auto* view = scroll.Get();
    if (rect == nullptr || view == nullptr || !view->content) return 0;
    const float spacing = contentGroup ? contentGroup->spacing : 0;
    // Puts the mark's left edge half a spacing inside the viewport. Pivot 0.5, width 200, x 700
    // and spacing 20 give 100 - 700 + 10 = -590. In a 500 wide viewport, a 1500 wide content
    // allows -1000 to 0 and -590 stands; a 1000 wide one clamps it to -500.
    const float wanted = rect->Pivot().x * rect->Width() - rect->AnchoredPosition().x + spacing * 0.5f;
    // A content narrower than the viewport has nowhere to scroll: the range is [min(W - width, 0), 0].
    const float low = std::min(ViewportWidth() - view->content->Width(), 0.0f);
    return std::clamp(wanted, low, 0.0f);
}

void CardsListController::MoveToIndex(int index) {
    auto* view = scroll.Get();
    if (view == nullptr || !view->content) return;
    ui::RectTransform* content = view->content.Get();
    // A click during a move replaces the running tween, so that two do not pull at the same
    // content.
    tween::CancelAll(content->GetGameObject());
    const float x = TargetX(index);
    const engine::Ref<ui::ScrollRect> target(view);
    tween::MoveAnchored(content, {x, content->AnchoredPosition().y}, moveTime)
        .SetEase(tween::Ease::InOutQuad)
        .OnComplete([target] {
            if (auto* alive = target.Get()) alive->StopMovement();
        });
}

}  // namespace Clans::UI
