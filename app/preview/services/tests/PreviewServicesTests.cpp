#include "graphics/WXError.h"
#include "testsupport/StringText.h"
#include "vantel/wx/preview/App.h"
#include "vantel/wx/preview/PreviewError.h"
#include "vantel/wx/preview/SkinManager.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

namespace {

using vantel::wx::preview::CwxPreviewError;

std::string text(const orvo::CException& error)
{
    return error.what();
}

TEST(PreviewSkinManager, OnlyAnInvalidNameIsRefused)
{
    vantel::wx::preview::CSkinManager manager;
    const wxFileName missing = wxFileName::DirName("/nonexistent/velmora/wxpreview");
    manager.setSkinPath(missing);
    EXPECT_EQ(manager.getSkinPath(), missing);

    try {
        manager.setSkinPath(wxFileName());
        FAIL() << "an empty name was taken";
    } catch (const CwxPreviewError& error) {
        EXPECT_EQ(error.getCode(), CwxPreviewError::kInvalidSkinManagerPath);
        EXPECT_EQ(text(error), "invalid path: ");
        EXPECT_EQ(testsupport::utf8(error.getType()), "invalidSkinManagerPath");
    }
    EXPECT_EQ(manager.getSkinPath(), missing);

    const wxFileName override = wxFileName::DirName("/nonexistent/velmora/default");
    manager.setOverrideFolder(override);
    EXPECT_EQ(manager.getOverrideFolder(), override);
}

TEST(PreviewError, CodeNames)
{
    for (const auto& [code, name] : {std::pair{0, "undefinedError"},
                                     {1, "vantelerror"},
                                     {2, "invalidSkinManagerPath"},
                                     {3, "invalidSkinFile"},
                                     {4, "undefined code 4"},
                                     {5, "XMLError"},
                                     {6, "CouldNotCreateExtractor"},
                                     {7, "VantelError"},
                                     {99, "undefined code 99"}}) {
        EXPECT_EQ(CwxPreviewError::codeName(code), name);
    }
}

TEST(PreviewApp, TextsAndFocusWindow)
{
    vantel::wx::preview::CApp app;
    EXPECT_EQ(app.getText("vantel.wx.preview.volume"), "Volume: %volume%%");
    EXPECT_EQ(app.getText("vantel.wx.preview.buffering"), "Buffering...");
    EXPECT_EQ(app.getText("no.such.key"), "untranslated!");
    // The built plug-in takes the handle.
    EXPECT_NO_THROW(app.setFocusWindow(0x1234));
    EXPECT_NO_THROW(app.setFocusWindow(0));
}

} // namespace
