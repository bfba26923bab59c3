// Pictures downloaded through the real main window: the editor panel's
// Acquire Image, From Internet with an address, servers of the test on
// 127.0.0.1 (plain, TLS with a test authority, a redirect to a chunked
// body, a slow body with the gauge moving and Abort, an expired
// certificate); Ready puts the picture on the page (screenshot
// acquire_download_progress.png).

#include "AcquireRun.h"
#include "OnePictureFrame.h"
#include "halv/TrackListBoxPictureItem.h"

#include "common/dialog/wx/StatusDialog.h"
#include "graphics/GraphicImage.h"
#include "graphics/components/AcquireImageDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ScanManager.h"
#include "orvo/net/CTLSConnection.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"
#include "wxutil/WxString.h"

#include <gtest/gtest.h>
#include <nettest/HttpTestServer.h>
#include <nettest/TestCertificates.h>
#include <wx/gauge.h>
#include <wx/mstream.h>
#include <wx/timer.h>

#include <cstdio>
#include <string>

namespace {

using namespace graphics;
using namespace graphics::components;
using common::dialog::wx::CStatusFrame;
using projecttest::AcquireRun;
using projecttest::press;

// Tests the route of a picture from a local test server through the acquire dialog onto the
// editor's page. The fixture's download is the centre: it sets the address and a script on the
// runner, sends the menu event and returns once the modal dialog has closed, giving the size of
// the preview. The tests then compare the page's element count, the last element and the collected
// messages. Server handlers work while the download runs, so what they refer to is declared before
// the server. encoded makes the picture bytes, red on the left half and blue on the right.
std::string encoded(int width, int height, wxBitmapType type)
{
    wxImage picture(width, height);
    picture.SetRGB(wxRect(0, 0, width / 2, height), 200, 40, 40);
    picture.SetRGB(wxRect(width / 2, 0, width - width / 2, height), 40, 40, 200);
    wxMemoryOutputStream out;
    EXPECT_TRUE(picture.SaveFile(out, type));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

std::string chunkedResponse(const std::string& body)
{
    std::string response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // A body of 2500 bytes becomes pieces of 1000, 1000 and 500, announced in hexadecimal as 3e8,
    // 3e8 and 1f4. The chunk of size 0 at the end tells the client that the body is complete.
    for (std::size_t at = 0; at < body.size(); at += 1000) {
        const std::string piece = body.substr(at, 1000);
        char size[16];
        std::snprintf(size, sizeof(size), "%zx\r\n", piece.size());
        response += size + piece + "\r\n";
    }
    return response + "0\r\n\r\n";
}

// Finds the download's progress window among the top-level windows, or gives null when none is on
// screen; one that exists but is hidden does not count.
CStatusFrame* shownStatusFrame()
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* status = dynamic_cast<CStatusFrame*>(window); status && status->IsShown()) {
            return status;
        }
    }
    return nullptr;
}

// The runner is a member, so it is already answering dialogs when SetUp opens the frame and still
// does in TearDown.
class MainFrameDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = projecttest::showFrameWithOnePicture(pictures);
        ASSERT_FALSE(HasFailure());
        editor = frame->getEditorPanel()->getEditor();
        page = editor->getDocument();
        ASSERT_TRUE(page);
        // A path that does not exist keeps a scanner library on the machine out of the test. The
        // message this causes at each opening is filtered out by errors.
        CScanManager::getInstance()->setManagerPath("/nonexistent/libtwain_32.so");
    }
    void TearDown() override
    {
        // The manager path and the trusted certificates are settings of the whole process, so both
        // are reset here for the tests that follow.
        CScanManager::getInstance()->setManagerPath(wxString());
        orvo::net::setTrustedCertificatesFile(orvo::String());
    }

    // Acquire Image from the editor panel, From Internet with `url`; then
    // Ready when a picture came, else Cancel. The size of the picture in the
    // preview, or an empty size.
    wxSize download(const std::string& url)
    {
        runner.address = wxString::FromUTF8(url);
        wxSize shown;
        // Capturing shown by reference works because the event sent below returns only after the
        // dialog, and with it this script, has finished.
        runner.script = [this, &shown](CAcquireImageDialog* dialog) {
            wxWindow* button = dialog->FindWindow("FromInternetButton");
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            // The whole download happens inside this call, with the address dialog answered by the
            // runner. The preview bitmap can therefore be examined right afterwards.
            button->GetEventHandler()->ProcessEvent(click);
            // The status frame goes with the download, before any further turn.
            statusLeftOpen = shownStatusFrame() != nullptr;
            testsupport::letToolkitWork(3);
            if (dialog->getCurrentBitmap().IsOk()) {
                shown = dialog->getCurrentBitmap().GetSize();
                press(dialog, "ReadyButton");
            } else {
                // The dialog has to be closed in this case too, or its modal loop would go on and
                // download would not return.
                press(dialog, "CancelButton");
            }
        };
        wxCommandEvent acquire(wxEVT_MENU, CEditor::kIdAcquireImage);
        acquire.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(acquire);
        testsupport::letToolkitWork(5);
        EXPECT_TRUE(runner.ran) << url;
        return shown;
    }
    // The messages but the scanner's information at each opening (the
    // manager path points nowhere).
    std::vector<wxString> errors() const
    {
        std::vector<wxString> out;
        for (const wxString& message : runner.messages) {
            if (!message.StartsWith("Information: Scanner could not be initialized.")) {
                out.push_back(message);
            }
        }
        return out;
    }
    // The picture of the element added last, or an empty size.
    wxSize lastAcquired() const
    {
        const orvo::P<CGraphicElement> last = page->getElement(page->getElementCount() - 1);
        auto* image = dynamic_cast<CGraphicImage*>(last.get());
        // An empty size stands for three cases: the last element is not an image, lacks the tag,
        // or has no bitmap.
        return image && last->hasTag("acquired") && image->getBitmap() ? image->getBitmap()->GetSize()
                                                                       : wxSize();
    }

    testsupport::TempDir pictures;
    halv::CBrindeckFrame* frame = nullptr;
    CEditor* editor = nullptr;
    orvo::P<CGraphicDocument> page;
    AcquireRun runner;
    bool statusLeftOpen = false;
    // The runner stores messages as caption, colon and text, hence the "Error: " in front.
    const wxString kRefused = "Error: Image could not be loaded from the given location.";
};

TEST_F(MainFrameDownload, PlainTlsAndARedirectToAChunkedBodyReachThePage)
{
    const std::string png = encoded(1200, 900, wxBITMAP_TYPE_PNG);
    nettest::HttpTestServer plain(nettest::answerWith(nettest::okResponse(png, "image/png")));
    int count = page->getElementCount();
    EXPECT_EQ(download(plain.url("/photo.png")), wxSize(1200, 900));
    // Incrementing inside the check demands exactly one new element for each download and keeps
    // count current for the next step.
    ASSERT_EQ(page->getElementCount(), ++count);
    EXPECT_EQ(lastAcquired(), wxSize(1200, 900));

    testsupport::TempDir folder;
    const nettest::TestCertificates certificates(folder.path().string());
    // The authority has to be trusted before the first https download; TearDown takes it back.
    orvo::net::setTrustedCertificatesFile(wxutil::fromWxString(wxString::FromUTF8(certificates.caFile())));
    nettest::TlsSettings good{certificates.good().certificateFile, certificates.good().keyFile};
    nettest::HttpTestServer secure(
        nettest::answerWith(nettest::okResponse(encoded(640, 480, wxBITMAP_TYPE_JPEG), "image/jpeg")), &good);
    EXPECT_EQ(download("https://localhost:" + std::to_string(secure.port()) + "/photo.jpg"),
              wxSize(640, 480));
    ASSERT_EQ(page->getElementCount(), ++count);
    EXPECT_EQ(lastAcquired(), wxSize(640, 480));

    const std::string chunked = chunkedResponse(encoded(320, 240, wxBITMAP_TYPE_JPEG));
    // Captured by reference, since the port is known only after the server has been built with its
    // handler. It is filled in before the first request arrives.
    int port = 0;
    nettest::HttpTestServer moved([&chunked, &port](nettest::ServerConnection& connection) {
        const std::string request = connection.readRequest();
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        if (request.rfind("GET /old.jpg ", 0) == 0) {
            connection.send("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(port) +
                            "/new.jpg\r\nContent-Length: 0\r\n\r\n");
        } else {
            connection.send(chunked);
        }
    });
    port = moved.port();
    EXPECT_EQ(download(moved.url("/old.jpg")), wxSize(320, 240));
    ASSERT_EQ(page->getElementCount(), ++count);
    EXPECT_EQ(lastAcquired(), wxSize(320, 240));
    // Two requests show that the redirect was followed by a second GET and that nothing was
    // fetched twice.
    ASSERT_EQ(moved.requests().size(), 2u);
    EXPECT_EQ(moved.requests()[1].rfind("GET /new.jpg ", 0), 0u);
    EXPECT_TRUE(errors().empty());

    // An expired certificate: the message, nothing on the page.
    nettest::TlsSettings expired{certificates.expired().certificateFile, certificates.expired().keyFile};
    nettest::HttpTestServer old(nettest::answerWith(nettest::okResponse(png, "image/png")), &expired);
    EXPECT_EQ(download("https://localhost:" + std::to_string(old.port()) + "/"), wxSize());
    EXPECT_EQ(page->getElementCount(), count);
    // The messages pile up over the whole test. As there were none up to the check above, this one
    // must come from the expired certificate.
    EXPECT_EQ(errors(), std::vector<wxString>{kRefused});
}

TEST_F(MainFrameDownload, TheGaugeMovesWithASlowBodyAndAbortAcquiresNothing)
{
    const std::string png = encoded(300, 200, wxBITMAP_TYPE_PNG);
    // The zero bytes stretch the body to more than 200000 bytes. At 4096 a second that takes over
    // 48 seconds, leaving ample time to abort.
    const std::string body = png + std::string(200000, '\0');
    // 4 KiB a second until the client goes.
    nettest::HttpTestServer slow([&body](nettest::ServerConnection& connection) {
        connection.readRequest();
        if (!connection.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n")) {
            return;
        }
        for (std::size_t at = 0; at < body.size(); at += 4096) {
            // A failed send means the client has gone, and leaving the loop lets the handler end
            // early.
            if (!connection.send(body.substr(at, 4096))) {
                return;
            }
            connection.pause(1000);
        }
    });
    bool aborted = false;
    int movedTo = 0;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CStatusFrame* status = shownStatusFrame();
        // Waits until the gauge reads 8192, two pieces of 4096 bytes, which proves that it moves.
        // The aborted flag limits the click to one, as the timer goes on firing every 50 ms.
        if (!status || aborted || status->getControls().gauge->GetValue() < 8192) {
            return;
        }
        movedTo = status->getControls().gauge->GetValue();
        // The range equals the Content-Length the server sent, so the gauge counts bytes.
        EXPECT_EQ(status->getControls().gauge->GetRange(), int(body.size()));
        testsupport::saveScreenshot(status, testsupport::testOutputFolder(), "acquire_download_progress.png");
        aborted = true;
        wxCommandEvent click(wxEVT_BUTTON, status->getControls().abortButton->GetId());
        click.SetEventObject(status->getControls().abortButton);
        status->getControls().abortButton->GetEventHandler()->ProcessEvent(click);
    });
    // Started before download, which blocks; the timer fires from the event handling that goes on
    // during the transfer.
    watch.Start(50);
    const int count = page->getElementCount();
    EXPECT_EQ(download(slow.url("/slow.png")), wxSize());
    watch.Stop();
    EXPECT_TRUE(aborted);
    // Recorded in the script right after the download call returned, before further toolkit turns
    // could have removed the window.
    EXPECT_FALSE(statusLeftOpen);
    EXPECT_GE(movedTo, 8192);
    EXPECT_EQ(page->getElementCount(), count);
    // An abort by the user is not reported as an error, unlike the refused certificate in the
    // other test.
    EXPECT_TRUE(errors().empty());
}

} // namespace
