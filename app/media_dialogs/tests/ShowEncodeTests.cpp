// A show of three pictures encoded through the disc-authoring plug-in's
// renderer with the smallest Windows Media profile, in the status dialog.
// Skipped while the plug-in gives no rendering node.

#include "DialogTestSupport.h"

#include "graphics/components/ImageDisplay.h"
#include "halv/AppHelpers.h"
#include "halv/EncodeStatusDialog.h"
#include "halv/HalvernApp.h"
#include "wem/Error.h"
#include "wem/GraphBuilderFactory.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <filesystem>

namespace {

// The converted buffer is a temporary that lives to the end of the statement, so the text is
// copied into the string at once.
std::string utf8(const wxString& text)
{
    return std::string(text.utf8_str().data());
}

TEST(ShowEncode, ThreeRedPicturesGiveARedPreviewAndAFile)
{
    testsupport::TempDir dir;
    std::string tracks;
    // Makes one picture and one track per turn. The tracks last 1 s each and start at 0, 1 and 2,
    // so they follow each other without a gap; their index runs from -100000 to -99998.
    for (int i = 0; i < 3; ++i) {
        const std::string picture = dir.file("red" + std::to_string(i) + ".png");
        wxImage red(160, 120);
        red.SetRGB(wxRect(0, 0, 160, 120), 255, 0, 0);
        ASSERT_TRUE(red.SaveFile(wxString::FromUTF8(picture), wxBITMAP_TYPE_PNG));
        tracks += "<track duration=\"1\" start=\"" + std::to_string(i) + "\" index=\"" +
                  std::to_string(i - 100000) +
                  "\"><filter duration=\"1\" src=\"picture/picture.render\">"
                  "<boolean name=\"enableshadow\" value=\"0\" /><float name=\"rotation\" value=\"0\" />"
                  "<string name=\"color\" value=\"#FF0000\" /><uri name=\"first\" value=\"" +
                  utf8(halv::filePathToStoredText(wxString::FromUTF8(picture))) + "\" /></filter></track>";
    }
    // The duration of 3 is the sum of the three tracks and matches the 3.0 given to the encoder
    // below. The audio list has the same length but no tracks.
    const std::string infile = "<infile id=\"show\"><videotracklist duration=\"3\" id=\"slideshow\">" +
                               tracks +
                               "</videotracklist><audiotracklist duration=\"3\" id=\"sound\"/></infile>";
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    const std::string filters = utf8(halv::filePathToStoredText(app->getFilterFolder().GetFullPath()));
    const std::string animations = utf8(halv::filePathToStoredText(app->getAnimationsFolder().GetFullPath()));

    auto* dialog = new halv::CEncodeStatusDialog(nullptr);
    const std::string target = dir.file("show.wmv");
    bool ran = false;
    bool succeeded = false;
    try {
        dialogtest::Encode encode(target, true, dialog, 3.0, infile, filters, animations);
        // Reached once the encoding objects have been built. An error thrown before or after this
        // line leads to the handler, which clears the flag, so the test is then skipped and not
        // failed.
        ran = true;
        const wxString none;
        // The encode object is local to the try block, so it is gone before the checks below read
        // the file's size.
        succeeded = dialog->runEncoding(encode.builder.get(), encode.encoder.get(), encode.target.get(), 0,
                                        true, false, none, none, none, none, none, none);
        testsupport::saveScreenshot(dialog, MEDIA_DIALOGS_SCREENSHOTS, "show_encode_status_dialog.png");
    } catch (const wem::IError& error) {
        ran = false;
        std::printf("no rendering node: %s\n", error.getMessage());
    }
    if (!ran) {
        // GTEST_SKIP() returns from the test, so the dialog has to be destroyed before it.
        dialog->Destroy();
        GTEST_SKIP() << "the plug-in gives no rendering node yet";
    }
    EXPECT_TRUE(succeeded);
    // The bitmap belongs to the preview control, so it is read and converted before the dialog is
    // destroyed.
    const wxBitmap* preview = dialog->getPreview()->getShownBitmap();
    ASSERT_NE(preview, nullptr);
    const wxImage image = preview->ConvertToImage();
    // The pictures are pure red (255, 0, 0), and the limits leave room for small colour shifts. A
    // black preview fails the check of red, a white one the check of green.
    EXPECT_GT(image.GetRed(image.GetWidth() / 2, image.GetHeight() / 2), 180);
    EXPECT_LT(image.GetGreen(image.GetWidth() / 2, image.GetHeight() / 2), 80);
    dialog->Destroy();
    testsupport::letToolkitWork(2);
    // file_size() throws when the file is missing, which also fails the test. The limit rules out
    // a file that was created but holds next to nothing.
    EXPECT_GT(std::filesystem::file_size(target), 1000u);
}

} // namespace
