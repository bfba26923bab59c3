/*
 * Checks what three small helpers answer when there is little or nothing to work on: the media
 * player probe, the image built from a bitmap handle, and the handler that stands in for a drive.
 * The fixture points the registry at a store file under its own root before each test and resets
 * the path afterwards, so the key the probe test writes is the one the probe reads. The handler
 * test needs no such setup and runs without the fixture.
 */
#include "halv/TarvelHandler.h"
#include "halv/WXVantelImage.h"
#include "halv/WindowsMediaPlayerTool.h"
#include "winapi/gdi32.h"

#include "AppTestSupport.h"
#include "testsupport/AppEnvironment.h"
#include "winapi/RegistryKey.h"
#include "winapi/advapi32.h"

#include <gtest/gtest.h>

#include <wx/stdpaths.h>

#include <vector>

namespace {

const std::u16string kAppPaths =
    u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe";

class SmallServicesTest : public ::testing::Test {
protected:
    void SetUp() override { winapi::SetRegistryStorePath((m_environment.root() / "registry.db").c_str()); }
    void TearDown() override { winapi::SetRegistryStorePath(nullptr); }

    // Built before SetUp and destroyed after TearDown, so the root is there for as long as the
    // store path refers to it.
    testsupport::ScopedUserFolders m_environment;
};

TEST_F(SmallServicesTest, PlayerProbeReadsZerosWithoutAVersionBlock)
{
    halv::CWindowsMediaPlayerTool tool;
    EXPECT_FALSE(tool.getPlayerPath().IsOk());
    EXPECT_EQ(tool.getVersionText(), "0.0.0.0");

    // An installed program (this one) has no version block either.
    const wxString program = wxStandardPaths::Get().GetExecutablePath();
    winapi::RegistryKey key = winapi::RegistryKey::fromName(kAppPaths);
    ASSERT_TRUE(key.create());
    const std::string path = apptest::utf8(program);
    // The empty name addresses the key's default value, where App Paths entries hold the program's
    // full path.
    ASSERT_TRUE(key.setValue(u"", std::u16string(path.begin(), path.end())));
    // The same tool found nothing before the key existed, so an earlier miss must not be
    // remembered.
    EXPECT_EQ(tool.getPlayerPath().GetFullPath(), program);
    const halv::CWindowsMediaPlayerTool::Version version = tool.getFileVersion();
    EXPECT_EQ(version.major, 0);
    EXPECT_EQ(version.revision, 0);
    EXPECT_EQ(tool.getVersionText(), "0.0.0.0");
}

TEST_F(SmallServicesTest, ImageFromABitmapTakesRedGreenBlueInOrder)
{
    // Two pixels of four bytes in blue, green, red order. The fourth byte is dropped: the second
    // pixel keeps its colour although that byte is 0.
    const unsigned char bytes[] = {10, 20, 30, 255, 1, 2, 3, 0};
    winapi::HBITMAP bitmap = winapi::CreateBitmap(2, 1, 1, 32, bytes);
    ASSERT_NE(bitmap, nullptr);
    halv::CWXVantelImage image(bitmap, 2, 1);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 1);
    const unsigned char* data = image.GetData();
    EXPECT_EQ(std::vector<unsigned char>(data, data + 6), (std::vector<unsigned char>{30, 20, 10, 3, 2, 1}));
    // Has to precede the loop below, which passes this handle again as the freed one.
    EXPECT_TRUE(winapi::DeleteObject(bitmap));

    // A missing or freed bitmap leaves the image black.
    for (winapi::HBITMAP missing : {static_cast<winapi::HBITMAP>(nullptr), bitmap}) {
        halv::CWXVantelImage black(missing, 2, 1);
        // The image is still valid at its full size, with all six bytes zero.
        ASSERT_TRUE(black.IsOk());
        EXPECT_EQ(std::vector<unsigned char>(black.GetData(), black.GetData() + 6),
                  std::vector<unsigned char>(6, 0));
    }

    // A bitmap smaller than the image fills only what it holds.
    const unsigned char one[] = {7, 8, 9, 0};
    winapi::HBITMAP small = winapi::CreateBitmap(1, 1, 1, 32, one);
    halv::CWXVantelImage larger(small, 2, 1);
    EXPECT_EQ(std::vector<unsigned char>(larger.GetData(), larger.GetData() + 6),
              (std::vector<unsigned char>{9, 8, 7, 0, 0, 0}));
    winapi::DeleteObject(small);
}

TEST(TarvelHandler, NullHandlerAnswersNothing)
{
    orvo::P<halv::ITarvelHandler> handler = halv::getTarvelDummyHandler();
    ASSERT_TRUE(handler);
    wxArrayString names;
    // Filled beforehand to show that the call empties the list and does not just leave it alone.
    names.Add("stale");
    handler->getDriveNames(names);
    EXPECT_TRUE(names.empty());
    // Neither call returns anything, so the check is only that both can be made without a drive.
    handler->setDrive(1);
    handler->clearDrive();
    EXPECT_TRUE(handler->getFirstInfoText().empty());
    EXPECT_TRUE(handler->getSecondInfoText().empty());
    EXPECT_EQ(handler->getDvdMediumState(0), 0);
    EXPECT_EQ(handler->getBluRayMediumState(0), 0);
    std::vector<double> speeds{4.0};
    handler->getWriteSpeeds(speeds, 0);
    EXPECT_TRUE(speeds.empty());
}

} // namespace
