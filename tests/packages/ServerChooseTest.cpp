// The content server choice: the stored preference read when a package screen is created, the
// chooser's buttons, and a choice that lasts only as long as its screen.

#include "PackageDialog.h"

namespace brisklet::test {
namespace {

using ServerChoice = PackageDialogTest;

TEST_F(ServerChoice, CreationReadsThePreferenceAndStoresGlobelWhenMissingOrEmpty) {
    struct Case {
        std::optional<std::string> stored;  // none: no preference file at all
        std::optional<std::string> link;    // "global", "china" or none
        std::string storedAfter;
        bool globelPressable, chinaPressable;
    };
    const Case cases[] = {
        {std::nullopt, "global", "Globel", false, true}, {"", "global", "Globel", false, true},
        {"Globel", "global", "Globel", false, true},     {"China", "china", "China", true, false},
        {"china", std::nullopt, "china", true, true},  // not a server name: nothing chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<missing>"));
        fs::remove_all(dataRoot());
        if (c.stored)
            writeBytes(dataRoot() / "preferences.json", R"({"ZipServer":")" + *c.stored + "\"}");
        start([](Config& config) {
            config.globalServer = "http://127.0.0.1:1/arapp/";
            config.chinaServer = "http://127.0.0.1:1/Velderpak/";
        });
        run->frames(1);
        EXPECT_EQ(ctrl->GlobelServer, "http://127.0.0.1:1/arapp/");
        EXPECT_EQ(ctrl->ChinaServer, "http://127.0.0.1:1/Velderpak/");
        const std::optional<std::string> expected =
            !c.link ? std::nullopt
                    : std::optional(*c.link == "global" ? ctrl->GlobelServer : ctrl->ChinaServer);
        EXPECT_EQ(ctrl->ServerLink, expected);
        EXPECT_EQ(preference(), c.storedAfter);
        EXPECT_EQ(chooser->GlobelServer->interactable, c.globelPressable);
        EXPECT_EQ(chooser->ChinaServer->interactable, c.chinaPressable);
        // Only the current server's button shows as the chosen one.
        EXPECT_EQ(chooser->GlobelServer->chosen, !c.globelPressable);
        EXPECT_EQ(chooser->ChinaServer->chosen, !c.chinaPressable);
        run.reset();
    }
}

TEST_F(ServerChoice, ChinaLastsOnlyAsLongAsItsScreen) {
    start();
    run->frames(1);
    chooser->OpenUI();
    EXPECT_TRUE(shown("Chooser"));
    ASSERT_TRUE(object("Chooser/China").getComponent<Button>()->tap());
    EXPECT_EQ(ctrl->ServerLink, ctrl->ChinaServer);
    EXPECT_FALSE(chooser->ChinaServer->interactable);
    EXPECT_TRUE(chooser->GlobelServer->interactable);
    EXPECT_TRUE(chooser->ChinaServer->chosen);
    EXPECT_FALSE(chooser->GlobelServer->chosen);
    EXPECT_EQ(preference(), "Globel") << "a choice is never stored";

    chooser->SetServer("Elsewhere");  // changes neither the buttons nor the server
    EXPECT_EQ(ctrl->ServerLink, ctrl->ChinaServer);
    EXPECT_FALSE(chooser->ChinaServer->interactable);
    chooser->CloseUI();
    EXPECT_FALSE(shown("Chooser"));

    restartScene();
    EXPECT_EQ(ctrl->ServerLink, ctrl->GlobelServer);
    EXPECT_FALSE(chooser->GlobelServer->interactable);
    EXPECT_TRUE(chooser->ChinaServer->interactable);
}

}  // namespace
}  // namespace brisklet::test
