// Download and its login against the real runtime: the project arrives as the
// tool wrote it and replaces the open one; a failed fetch leaves it alone.
#include "gateway/dlg_download.h"
#include "gateway/dlg_login.h"
#include "gateway/gateway_commands.h"
#include "gateway_fixture.h"
#include "login/gateway_accounts.h"
#include "projectfile/project_file.h"
#include "support/project_text.h"

namespace velmora::tool::testing {
namespace {

// The login dialog answered with these texts, as OK does.
ExpectDialog<CDlgLogin> LoginAs(const std::string& user, const std::string& password) {
    // The lambda runs only when the login dialog comes up, after this function has returned, so it
    // captures by value and keeps its own copies of both texts.
    return ExpectDialog<CDlgLogin>([=](CDlgLogin& dialog) {
        SetTextOf(dialog, IDC_LOGIN_USER, user);
        SetTextOf(dialog, IDC_LOGIN_PASSWORD, password);
        // Refused values end the dialog with Cancel, so the command under test comes back instead
        // of waiting for another try.
        return dialog.TakeValues() ? wxID_OK : wxID_CANCEL;
    });
}

ExpectDialog<CDlgDownLoad> DownloadFrom(const std::string& address) {
    return ExpectDialog<CDlgDownLoad>([=](CDlgDownLoad& dialog) {
        EXPECT_EQ(TextOf(dialog, IDC_GATEWAY_ADDRESS), "127.0.0.1") << "the document's address";
        SetTextOf(dialog, IDC_GATEWAY_ADDRESS, address);
        return dialog.TakeValues() ? wxID_OK : wxID_CANCEL;
    });
}

TEST_F(GatewayTest, DownloadReplacesTheProjectWithTheRunTimesOneByteExact) {
    // The password has to exist before the login. Without one, the dialog would first ask whether
    // to make the typed password the account's own, and that question is not among the expected
    // dialogs.
    ASSERT_TRUE(client::SetAccountPassword(client::kAdminUser, "pw"));
    ASSERT_TRUE(StartRunTime());
    CGatewayCommands commands(nullptr, *links);
    // The expectations are met in the order listed: first the login, then the address.
    wxTEST_DIALOG(commands.Download(), LoginAs("admin", "pw"), DownloadFrom("127.0.0.1"));
    // Both sides lose their tag ids in the same way before the comparison; everything else must
    // agree byte for byte.
    EXPECT_EQ(WithoutTagIds(ProjectFileBytes(doc->Model())), WithoutTagIds(runtimeProject));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(events.Texts(), std::vector<std::string>{"Succeed to download project!"});
    EXPECT_TRUE(commands.Login().IsLoggedIn());
}

TEST_F(GatewayTest, AFailedDownloadLeavesTheOpenProjectAndAsksNoSecondLogin) {
    ASSERT_TRUE(client::SetAccountPassword(client::kServiceUser, "pw"));
    BuildProject(doc->Model());
    ASSERT_TRUE(StartRunTime());
    const std::string before = ProjectFileBytes(doc->Model());
    // Called for its effect: the lines logged so far are dropped, so the later check sees only
    // those of the download.
    events.Texts();
    CGatewayCommands commands(nullptr, *links);
    // Replaces the port StartRunTime had set, so the fetch fails although the runtime is up. The
    // login is still expected to succeed, as it does not depend on this port.
    commands.Links().webPort = static_cast<uint16_t>(velmora::testing::PickFreePort());  // nobody answers there
    wxTEST_DIALOG(commands.Download(), LoginAs("super", "pw"), DownloadFrom("127.0.0.1"));
    EXPECT_EQ(ProjectFileBytes(doc->Model()), before);
    EXPECT_EQ(events.Texts(), std::vector<std::string>{"Failed to download project!"});
    EXPECT_EQ(commands.Login().UserNumber(), client::kServiceUserNumber);

    // Logged in: the address dialog comes first; a malformed address is refused there.
    std::string message;
    // The message box opens while the address dialog is being answered, hence one wxTEST_DIALOG
    // inside the other. Cancel then ends the command without a fetch.
    wxTEST_DIALOG(commands.Download(), ExpectDialog<CDlgDownLoad>([&](CDlgDownLoad& dialog) {
                      SetTextOf(dialog, IDC_GATEWAY_ADDRESS, "127.0.0.256");
                      bool taken = true;
                      wxTEST_DIALOG(taken = dialog.TakeValues(), ExpectMessage(message, wxID_OK));
                      EXPECT_FALSE(taken);
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(message, "'127.0.0.256' is not an address of four numbers 0-255.");
    EXPECT_EQ(doc->Model().Settings.GatewayIP, "127.0.0.1");
}

TEST_F(GatewayTest, LoginTakesOnlyAnAccountWithItsPassword) {
    ASSERT_TRUE(client::SetAccountPassword(client::kAdminUser, "Right"));
    struct Case {
        const char* user;
        const char* password;
        bool accepted;
    };
    // Each refused pair differs from the accepted one in a single point: the case of the user, the
    // case of the password, an empty password or another user.
    const Case cases[] = {{"admin", "Right", true},  {"Admin", "Right", false}, {"admin", "right", false},
                          {"admin", "", false},      {"guest", "Right", false}};
    for (const Case& c : cases) {
        CDlgLogin dialog(nullptr);
        SetTextOf(dialog, IDC_LOGIN_USER, c.user);
        SetTextOf(dialog, IDC_LOGIN_PASSWORD, c.password);
        std::string message;
        bool taken = false;
        if (c.accepted) {
            taken = dialog.TakeValues();
        } else {
            wxTEST_DIALOG(taken = dialog.TakeValues(), ExpectMessage(message, wxID_OK));
            // The text is the same whichever of the two was wrong, so it does not tell whether the
            // user exists.
            EXPECT_EQ(message, "The user or password is error.");
        }
        EXPECT_EQ(taken, c.accepted) << c.user << "/" << c.password;
    }
}

TEST_F(GatewayTest, AnAccountWithoutPasswordTakesTheTypedOneOnlyWhenConfirmed) {
    std::string question;
    std::string message;
    CDlgLogin refused(nullptr);
    SetTextOf(refused, IDC_LOGIN_USER, "super");
    SetTextOf(refused, IDC_LOGIN_PASSWORD, "first");
    bool taken = true;
    // Two boxes in this order: the question, answered No, and then a message. Starting with taken
    // as true makes sure the refusal comes from this call.
    wxTEST_DIALOG(taken = refused.TakeValues(), ExpectMessage(question, wxID_NO), ExpectMessage(message, wxID_OK));
    EXPECT_FALSE(taken);
    EXPECT_EQ(question, "No password is set for 'super' yet. Make the typed password its password?");
    // The second half needs this too: the question comes again only while the account has no
    // password.
    EXPECT_FALSE(client::HasAccountPassword(client::kServiceUser));

    CDlgLogin confirmed(nullptr);
    SetTextOf(confirmed, IDC_LOGIN_USER, "super");
    SetTextOf(confirmed, IDC_LOGIN_PASSWORD, "first");
    // After Yes no further message is expected. The variable is still false from the refused
    // dialog, so true must come from this call.
    wxTEST_DIALOG(taken = confirmed.TakeValues(), ExpectMessage(question, wxID_YES));
    EXPECT_TRUE(taken);
    EXPECT_EQ(confirmed.UserNumber(), client::kServiceUserNumber);
    // Asks the account store directly, which shows that the typed password was stored and not just
    // accepted by the dialog.
    EXPECT_EQ(client::CheckLogin("super", "first"), client::kServiceUserNumber);
    EXPECT_FALSE(client::CheckLogin("admin", "first")) << "the other account stays without one";
}

}  // namespace
}  // namespace velmora::tool::testing
