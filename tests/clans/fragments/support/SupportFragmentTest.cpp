/*
 * Checks the support page: the texts it shows, the mail it starts and the links it agrees to open.
 * A test opens the page with contacts of its own, presses a button and reads the result from the
 * recording Android bridge, the list of opened addresses or the log. The fixture puts the bridge
 * in place before a page opens, because the page reads the system version from it and sends the
 * mail through it.
 */
#include "platform/android/RecordingAndroidBridge.h"
#include "platform/engine/Application.h"
#include "tests/clans/fragments/PlayerPagesTestSupport.h"

namespace {

using Clans::UI::SupportFragment;

class SupportFragmentTest : public playerpagestest::PlayerPagesTest {
protected:
    // The contacts are set between creating the page and adding it to the stack, so they are there
    // when the page opens and fills its texts.
    SupportFragment* Open(SupportFragment::Contacts contacts) {
        auto* page = dynamic_cast<SupportFragment*>(stack->CreatePage(core->Settings().configuration->fragments.Support()));
        page->contacts = std::move(contacts);
        stack->AddFragment(page);
        Seconds(0.3);
        return page;
    }
    // Declared before `scoped`, which is built from it. Members are destroyed in reverse order, so
    // the scope ends while this pointer is still held.
    std::shared_ptr<android::RecordingAndroidBridge> bridge = std::make_shared<android::RecordingAndroidBridge>();
    android::ScopedBridge scoped{bridge};
};

TEST_F(SupportFragmentTest, ThePlayerIdReadsAsTheTemporaryNameTheSameTextAsTheMailBody) {
    SupportFragment* page = Open({"123", "support@delvmar.example", "Delvmar support", "https://delvmar.example/community"});
    EXPECT_TRUE(log.Contains("Clans: page Support opened (1)"));
    EXPECT_EQ(TextOf(page->playerIdText), "Player#123");
    EXPECT_EQ(TextOf(page->mailLinkText), "support@delvmar.example");
    EXPECT_EQ(TextOf(page->vkGroupLinkText), "delvmar.example/community");
    EXPECT_EQ(TextOf(page->osVersionLabel), "OS version");
    EXPECT_EQ(TextOf(page->osVersionText), bridge->osRelease);

    page->supportButton->onClick.Invoke();
    const auto intents = bridge->StartedIntents();
    ASSERT_EQ(intents.size(), 1u);
    // The started intent may wrap the mail in a target, as an app chooser does. The mail itself is
    // checked in both cases.
    const android::Intent& mail = intents.front().target ? *intents.front().target : intents.front();
    ASSERT_TRUE(mail.data.has_value());
    EXPECT_EQ(mail.data->ToString(), "mailto:support@delvmar.example");
    ASSERT_NE(mail.Extra(android::kExtraSubject), nullptr);
    EXPECT_EQ(*mail.Extra(android::kExtraSubject), "Delvmar support");
    ASSERT_NE(mail.Extra(android::kExtraText), nullptr);
    EXPECT_NE(mail.Extra(android::kExtraText)->find("PlayerID: Player#123"), std::string::npos) << *mail.Extra(android::kExtraText);
}

TEST_F(SupportFragmentTest, AWebLinkIsShownWithoutItsSchemeAndOpenedUnchangedAnythingElseIsNotOpened) {
    struct Case {
        std::string link, shown;
        bool opened;
    };
    // Only the https scheme is cut from the shown text; an http link is shown whole, and both are
    // opened as given. Other text, the empty link included, is shown as it is, and the tap leaves
    // a log line instead.
    for (const Case& c : {Case{"https://x/y", "x/y", true}, Case{"http://x/y", "http://x/y", true},
                          Case{"intent:x", "intent:x", false}, Case{"", "", false}}) {
        // Opened addresses pile up over the cases, so each case compares with the count before its
        // own tap.
        const size_t before = engine::Application::OpenedUrls().size();
        SupportFragment* page = Open({"1", "m@x", "s", c.link});
        EXPECT_EQ(TextOf(page->vkGroupLinkText), c.shown) << c.link;
        page->vkButton->onClick.Invoke();
        const auto& opened = engine::Application::OpenedUrls();
        EXPECT_EQ(opened.size(), before + (c.opened ? 1 : 0)) << c.link;
        if (c.opened) {
            EXPECT_EQ(opened.back(), c.link);
        } else {
            EXPECT_TRUE(log.Contains("OpenVK: the support link is not a web address; not opened")) << c.link;
        }
        // The page is closed and given time to leave, so the next case opens on an empty stack.
        stack->CloseAll();
        Seconds(0.5);
    }
}

TEST_F(SupportFragmentTest, BeforeTheGameConnectsThePlayerRowIsTheDefaultNameAndANumberSign) {
    // With no game to read an id from, the name ends right after the number sign.
    SupportFragment* page = Open(SupportFragment::FromDefaults(nullptr));
    EXPECT_EQ(TextOf(page->playerIdText), "Player#");
}

}  // namespace
