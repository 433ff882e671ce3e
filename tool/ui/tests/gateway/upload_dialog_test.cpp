// The upload dialog and command: the real runtime answers the firmware
// handshake, a gateway peer in the test receives the datagrams.
#include "gateway/dlg_upload.h"
#include "gateway/gateway_commands.h"
#include "gateway_fixture.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"
#include "support/scripted_http_server.h"
#include "support/temp_folder.h"
#include "support/udp_gateway_peer.h"
#include "tag/tag_item.h"
#include "upload/md5_digest.h"

namespace velmora::tool::testing {
namespace {

using client::testing::AckOf;
using client::testing::CUdpGatewayPeer;
using client::testing::PeerAck;

TEST_F(GatewayTest, UploadSendsTheProjectAfterTheHandshakeAndSaysSo) {
    ASSERT_TRUE(StartRunTime());
    BuildProject(doc->Model());
    doc->Model().Settings.GatewayIP = "10.0.0.9";
    // Starts at the lower limit, so the 1024 expected below can come only from the handshake.
    state.tagLimit = 512;
    // Stands in for the gateway's UDP side, while the runtime started above answers the handshake.
    // Both are on this machine, which is why the address is changed to loopback before the upload.
    CUdpGatewayPeer gateway;
    links->udpPort = gateway.Port();
    CDlgUpLoad dialog(nullptr, *links, "/projects/plant.zvp");
    EXPECT_EQ(TextOf(dialog, IDC_UPLOAD_PATH), "/projects/plant.zvp");
    // The field is filled from the project's settings; the upload below writes the edited address
    // back to them.
    EXPECT_EQ(TextOf(dialog, IDC_GATEWAY_ADDRESS), "10.0.0.9");
    SetTextOf(dialog, IDC_GATEWAY_ADDRESS, "127.0.0.1");
    std::string message;
    wxTEST_DIALOG(dialog.Upload(), ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "Succeed to upload '/projects/plant.zvp' project!");
    EXPECT_EQ(events.Texts(), std::vector<std::string>{"Succeed to handshake!"});
    EXPECT_EQ(state.tagLimit, 1024) << "the runtime's version names Unicode";
    EXPECT_EQ(tagLimitShown, 1);
    EXPECT_EQ(doc->Model().Settings.GatewayIP, "127.0.0.1");
    EXPECT_EQ(monitorModeShown, 1);

    const client::testing::ReassembledUpload received = client::testing::Reassemble(gateway.Datagrams());
    ASSERT_TRUE(received.wellFormed);
    // The expected bytes are made after the upload, when the model already holds the address typed
    // into the dialog. substr(3) drops the three bytes that the file has before its declaration
    // and that the gateway is not sent.
    EXPECT_EQ(received.content, ProjectFileBytes(doc->Model()).substr(3)) << "the saved text, declaration included";
    EXPECT_TRUE(received.content.starts_with(kProjectDeclaration));
    // The digest is computed again over the bytes put together from the datagrams, so a lost or
    // changed part would show as a difference from the announced one.
    EXPECT_EQ(received.announcedDigest, client::Md5Of(received.content));
}

TEST_F(GatewayTest, UploadTellsOfAMissingAcknowledgementAndAMalformedAddress) {
    // Acknowledges the datagrams with index 0 and 1 and stays silent from index 2 on.
    CUdpGatewayPeer gateway([](const std::string& datagram, std::size_t index) {
        return index < 2 ? std::vector{PeerAck{AckOf(datagram)}} : std::vector<PeerAck>{};
    });
    links->udpPort = gateway.Port();
    links->webPort = static_cast<uint16_t>(velmora::testing::PickFreePort());  // no handshake
    // Keeps the wait for the acknowledgement that never comes short.
    links->ackWait = std::chrono::milliseconds(300);
    BuildProject(doc->Model());
    doc->Model().Settings.GatewayIP = "127.0.0.1";
    CDlgUpLoad dialog(nullptr, *links, "plant.zvp");
    std::string message;
    wxTEST_DIALOG(dialog.Upload(), ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "Failed to upload 'plant.zvp' project!");
    // Two acknowledged datagrams and the unanswered third: the upload neither repeats the third
    // nor goes on to a fourth.
    EXPECT_EQ(gateway.Datagrams().size(), 3u);
    // With no handshake there is no event line, yet the datagrams above were sent: a web port that
    // does not answer does not stop the upload.
    EXPECT_TRUE(events.Texts().empty());

    SetTextOf(dialog, IDC_GATEWAY_ADDRESS, "127.0.0");
    wxTEST_DIALOG(dialog.Upload(), ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "'127.0.0' is not an address of four numbers 0-255.");
    // Still the three datagrams of the first attempt, so the address was refused before anything
    // was sent. The project keeps its earlier address too.
    EXPECT_EQ(gateway.Datagrams().size(), 3u);
    EXPECT_EQ(doc->Model().Settings.GatewayIP, "127.0.0.1");
}

TEST_F(GatewayTest, UploadRefusesForeignFirmwareAndTooManyTags) {
    BuildProject(doc->Model());
    doc->Model().Settings.GatewayIP = "127.0.0.1";
    CUdpGatewayPeer gateway;
    links->udpPort = gateway.Port();
    // Builds the SOAP reply to the firmware question, so each block below can choose the name and
    // version the dialog sees.
    const auto firmware = [](const std::string& name, const std::string& version) {
        return client::testing::OkReply(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope><soap:Body><GetFirmWareInfoResponse>"
            "<GetFirmWareInfoResult Name=\"" + name + "\" Version=\"" + version +
            "\"/></GetFirmWareInfoResponse></soap:Body></soap:Envelope>");
    };
    {
        // A firmware name that is not accepted ends the upload. The same text goes to the message
        // box and to the event view.
        client::testing::CScriptedHttpServer peer({{firmware("Brand X", "Harrier")}});
        links->webPort = static_cast<uint16_t>(peer.Port());
        CDlgUpLoad dialog(nullptr, *links, "plant.zvp");
        std::string message;
        wxTEST_DIALOG(dialog.Upload(), ExpectMessage(message, wxID_OK));
        EXPECT_EQ(message, "Firmawre name is 'Brand X'!");
        EXPECT_EQ(events.Texts(), std::vector<std::string>{"Firmawre name is 'Brand X'!"});
    }
    {
        // 600 lies between the two limits: too many for 512, but within the 1024 that the
        // runtime's version gives in the first upload test. The refusal below therefore depends on
        // this version leaving the limit at 512.
        for (int i = 0; i < 600; ++i) {
            AddVariable(doc->Model(), "V" + std::to_string(i), kTypeWord, kModbusHoldingRegisters, 0, "0");
        }
        events.Texts();
        client::testing::CScriptedHttpServer peer({{firmware("Velmora", "Kestrel")}});
        links->webPort = static_cast<uint16_t>(peer.Port());
        CDlgUpLoad dialog(nullptr, *links, "plant.zvp");
        std::string message;
        wxTEST_DIALOG(dialog.Upload(), ExpectMessage(message, wxID_OK));
        EXPECT_EQ(message, "Tag number is more than 512");
        EXPECT_EQ(state.tagLimit, 512);
    }
    // Checked once for both blocks: either refusal comes before the first datagram.
    EXPECT_TRUE(gateway.Datagrams().empty());
}

TEST_F(GatewayTest, UploadCommandSavesAndOpensTheDialogOnlyForASavedProject) {
    TempFolder folder;
    BuildProject(doc->Model());
    // Saving and opening again gives the document a file of its own, whose path the dialog must
    // show.
    ASSERT_TRUE(doc->OnSaveDocument(folder / "plant.zvp"));
    ASSERT_TRUE(doc->OnOpenDocument(folder / "plant.zvp"));
    CGatewayCommands commands(nullptr, *links);
    wxTEST_DIALOG(commands.Upload(), ExpectDialog<CDlgUpLoad>([&](CDlgUpLoad& dialog) {
                      EXPECT_EQ(TextOf(dialog, IDC_UPLOAD_PATH), (folder / "plant.zvp").string());
                      // Cancelling closes the dialog without starting an upload.
                      return wxID_CANCEL;
                  }));
    EXPECT_FALSE(doc->IsModified()) << "saved first";

    // 2050 variables pass the limit of 2048 by themselves, whatever BuildProject() added.
    for (int i = 0; i < 2050; ++i) {
        AddVariable(doc->Model(), "V" + std::to_string(i), kTypeWord, kModbusHoldingRegisters, 0, "0");
    }
    std::string message;
    // Here the command itself answers with a message box. ExpectMessage would not accept the
    // upload dialog in its place, so this also shows that the dialog is not opened.
    wxTEST_DIALOG(commands.Upload(), ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "Tag number is more than 2048");
}

}  // namespace
}  // namespace velmora::tool::testing
