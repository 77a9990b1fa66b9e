// The UI pass lays out only what changed. The fault this can bring is a layout left stale: after
// each kind of change, the frame's result must equal a layout of the whole canvas.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"

namespace {

using engine::GameObject;
using engine::Vector2;

// One rectangle's layout result. Snapshots are compared entry by entry, and the name is part of
// the entry, so a changed order among siblings counts as a difference too.
struct Placed {
    std::string name;
    Vector2 anchorMin, anchorMax, pivot, position, size;
    bool operator==(const Placed&) const = default;
};

// Walks depth first, a parent before its children. An inactive child is skipped with everything
// below it, while an object without a rectangle adds no entry but is still searched.
void Collect(GameObject* go, std::vector<Placed>& out) {
    if (auto* rt = go->GetComponent<ui::RectTransform>())
        out.push_back({go->Name(), rt->AnchorMin(), rt->AnchorMax(), rt->Pivot(), rt->AnchoredPosition(), rt->SizeDelta()});
    for (GameObject* child : go->Children())
        if (child->ActiveInHierarchy()) Collect(child, out);
}

// Every rectangle under a rectangle has its engine position where its rectangle puts it.
void ExpectSynced(GameObject* go, const std::string& change) {
    // A child with no rectangle, or with no rectangle above it, is not compared, but the walk
    // still goes on below it.
    for (GameObject* child : go->Children()) {
        if (!child->ActiveInHierarchy()) continue;
        if (auto* rt = child->GetComponent<ui::RectTransform>(); rt != nullptr && rt->ParentRect() != nullptr) {
            EXPECT_NEAR(child->LocalPosition().x, rt->LocalPositionInParent().x, 1e-3f) << change << ": " << child->Name();
            EXPECT_NEAR(child->LocalPosition().y, rt->LocalPositionInParent().y, 1e-3f) << change << ": " << child->Name();
        }
        ExpectSynced(child, change);
    }
}

// A canvas with a fitted column (texts, an image, a spacer), a row, and a plain rectangle holding a
// stretched child. One engine each.
struct Screen {
    Screen() {
        // Set before the canvas is made, so that each new setup starts from the same screen size
        // whatever the last one left behind.
        engine::Screen::SetSize(480, 800);
        canvas = ui::CreateCanvas("Canvas", {1080, 1920}, 0.0f);
        root = canvas->GetComponent<ui::RectTransform>();

        column = ui::CreateRect("column", root, {400, 600});
        columnGroup = column->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
        columnGroup->childForceExpandHeight = false;
        columnFitter = column->GetGameObject()->AddComponent<ui::ContentSizeFitter>();
        columnFitter->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
        first = AddText("first", column, "one");
        icon = ui::AddImage(ui::CreateRect("icon", column));
        icon->sprite = Sprite(40, 30);
        third = AddText("third", column, "three");
        spacer = ui::CreateRect("spacer", column)->GetGameObject()->AddComponent<ui::LayoutElement>();
        spacer->preferredHeight = 25;

        row = ui::CreateRect("row", root, {400, 100}, {0, -500});
        rowGroup = row->GetGameObject()->AddComponent<ui::HorizontalLayoutGroup>();
        AddText("left", row, "l");
        AddText("right", row, "r");

        loose = ui::CreateRect("loose", root, {200, 200}, {0, 500});
        ui::Stretch(ui::CreateRect("stretched", loose), 10, 10, 10, 10);
        // This is child 1 of loose, after the stretched one; the case that moves a child into the
        // column finds it by that index, so keep the order.
        ui::CreateRect("stray", loose, {50, 20});
        // Lets the first layouts run, so that a snapshot taken after construction shows a settled
        // canvas and later differences come from the change under test.
        Frames(2);
    }

    static ui::SpritePtr Sprite(float w, float h) {
        auto s = std::make_shared<ui::Sprite>();
        s->name = "s";
        s->rect = {0, 0, w, h};
        return s;
    }
    ui::Text* AddText(const std::string& name, ui::RectTransform* parent, const std::string& value) {
        auto* t = ui::CreateRect(name, parent)->GetGameObject()->AddComponent<ui::Text>();
        t->text = value;
        return t;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Tick(0.05);
    }
    // Takes the active rectangles from the canvas down, in tree order.
    std::vector<Placed> Snapshot() {
        std::vector<Placed> out;
        Collect(canvas->GetGameObject(), out);
        return out;
    }

    // Exists before the constructor body runs, which creates the objects and ticks it. The
    // pointers below are plain references to those objects and are not deleted here.
    engine::Engine engine;
    ui::Canvas* canvas = nullptr;
    ui::RectTransform* root = nullptr;
    ui::RectTransform* column = nullptr;
    ui::VerticalLayoutGroup* columnGroup = nullptr;
    ui::ContentSizeFitter* columnFitter = nullptr;
    ui::Text* first = nullptr;
    ui::Image* icon = nullptr;
    ui::Text* third = nullptr;
    ui::LayoutElement* spacer = nullptr;
    ui::RectTransform* row = nullptr;
    ui::HorizontalLayoutGroup* rowGroup = nullptr;
    ui::RectTransform* loose = nullptr;
};

TEST(LayoutRebuild, EachKindOfChangeLaysOutAgain) {
    // One way to make a layout stale. The frames are the ticks the change gets before it is
    // checked: one by default, two for the destroyed child.
    struct Case {
        const char* change;
        std::function<void(Screen&)> apply;
        int frames = 1;
    };
    // Many entries assign a member directly, such as text, sprite or padding.top, with no setter
    // call and no request for a layout. The frame has to notice these changes by itself. A new
    // property that affects layout needs its own entry here.
    const Case cases[] = {
        {"the group's own rectangle", [](Screen& t) { t.column->SetSizeDelta({300, 600}); }},
        {"a rectangle under a plain parent", [](Screen& t) { t.loose->SetSizeDelta({260, 120}); }},
        {"a child's active flag", [](Screen& t) { t.third->GetGameObject()->SetActive(false); }},
        {"a child added", [](Screen& t) { t.AddText("added", t.column, "new line"); }},
        {"a child destroyed", [](Screen& t) { engine::Destroy(t.first->GetGameObject()); }, 2},
        {"children reordered", [](Screen& t) { t.first->GetGameObject()->SetAsLastSibling(); }},
        {"a child moved in", [](Screen& t) { t.loose->GetGameObject()->GetChild(1)->SetParent(t.column->GetGameObject(), false); }},
        {"a text", [](Screen& t) { t.first->text = "a much longer first line\nand a second"; }},
        {"a font size", [](Screen& t) { t.third->fontSize = 40; }},
        {"a sprite", [](Screen& t) { t.icon->sprite = Screen::Sprite(80, 90); }},
        {"a layout element's size", [](Screen& t) { t.spacer->preferredHeight = 70; }},
        {"a layout element turned off", [](Screen& t) { t.spacer->SetEnabled(false); }},
        {"a layout element added", [](Screen& t) { t.first->GetGameObject()->AddComponent<ui::LayoutElement>()->minHeight = 55; }},
        {"a graphic turned off", [](Screen& t) { t.third->SetEnabled(false); }},
        {"the group's settings", [](Screen& t) { t.columnGroup->padding.top = 30; }},
        {"a fitter's mode", [](Screen& t) { t.columnFitter->horizontalFit = ui::ContentSizeFitter::FitMode::PreferredSize; }},
        {"the screen size", [](Screen&) { engine::Screen::SetSize(600, 900); }},
    };
    for (const Case& c : cases) {
        // A fresh canvas and engine for each case, so that one change cannot hide or cause the
        // effect of another.
        auto t = std::make_unique<Screen>();
        const auto before = t->Snapshot();
        c.apply(*t);
        t->Frames(c.frames);
        const auto after = t->Snapshot();
        // Guards the case itself: if the change altered no rectangle, the comparison with a full
        // layout below would pass without proving anything.
        EXPECT_NE(after, before) << c.change << ": the change had no effect to check";
        // Must come before the forced rebuild, which could repair positions the frame had left
        // behind. The same holds for the snapshot in after.
        ExpectSynced(t->canvas->GetGameObject(), c.change);
        // Lays out the whole canvas regardless of what was marked as changed. If the frame did its
        // work, this changes nothing and the two snapshots are equal.
        ui::LayoutRebuilder::ForceRebuildLayoutImmediate(t->root);
        EXPECT_EQ(t->Snapshot(), after) << c.change << ": the frame left a stale layout";
        engine::Screen::SetSize(480, 800);
    }
}

TEST(LayoutRebuild, QuietFramesLayOutNothingAndATextRelaysOnlyItsGroup) {
    Screen s;
    ui::LayoutGroup* columnGroup = s.columnGroup;
    ui::LayoutGroup* rowGroup = s.rowGroup;
    ui::Text* first = s.first;
    // The counter shows layout work even where the result comes out the same, which comparing
    // rectangles could not. The tests rely on it rising when a group lays out, not on how much it
    // rises.
    const auto columnBefore = columnGroup->Placements();
    const auto rowBefore = rowGroup->Placements();
    const auto placed = s.Snapshot();
    s.Frames(3);
    EXPECT_EQ(columnGroup->Placements(), columnBefore);
    EXPECT_EQ(rowGroup->Placements(), rowBefore);
    EXPECT_EQ(s.Snapshot(), placed);

    first->text = "longer than before";
    // The column must lay out again for its text, while the row, a sibling under the same root,
    // must keep its count.
    s.Frames(3);
    EXPECT_GT(columnGroup->Placements(), columnBefore);
    EXPECT_EQ(rowGroup->Placements(), rowBefore);

    // The same value again is no change.
    const auto columnNow = columnGroup->Placements();
    first->text = "longer than before";
    // Tried both ways, by assignment and through the setter, since either could mark the layout
    // without comparing the values first.
    first->SetText("longer than before");
    s.Frames(2);
    EXPECT_EQ(columnGroup->Placements(), columnNow);
}

// A copied graphic reports to its copy, not to the original.
TEST(LayoutRebuild, CopiedTextsMarkTheirOwnLayout) {
    Screen s;
    // The copy sits beside the original under the same root. The two frames that follow get its
    // first layouts done, so the counts read after them do not include that work.
    GameObject* copy = engine::Instantiate(s.column->GetGameObject(), s.root->GetGameObject());
    s.Frames(2);
    auto* copyGroup = copy->GetComponent<ui::VerticalLayoutGroup>();
    const auto copyBefore = copyGroup->Placements();
    const auto originalBefore = s.columnGroup->Placements();
    // Child 0 is the copy of first, the text added to the column before the others. If the copied
    // text still pointed at the original's group, the wrong count would rise.
    copy->GetChild(0)->GetComponent<ui::Text>()->text = "only the copy";
    s.Frames(1);
    EXPECT_GT(copyGroup->Placements(), copyBefore);
    EXPECT_EQ(s.columnGroup->Placements(), originalBefore);
    EXPECT_EQ(s.first->GetText(), "one");
}

}  // namespace
