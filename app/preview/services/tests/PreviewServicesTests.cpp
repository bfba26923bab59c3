/*
 * Tests the preview services from outside: the skin manager's folder setters, the names of the
 * error codes, the application object's texts and the handler that forwards to the plug-in. The
 * last test needs a loadable plug-in, since it provokes a real failure and follows it from
 * getLastError into a CwxPreviewError.
 */
#include "graphics/WXError.h"
#include "testsupport/StringText.h"
#include "vantel/vantel.h"
#include "vantel/wx/preview/App.h"
#include "vantel/wx/preview/PreviewError.h"
#include "vantel/wx/preview/SkinManager.h"
#include "vantel/wx/preview/VantelHandler.h"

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
    // The folder need not exist: setSkinPath checks that the name is well formed, not what is on
    // disk.
    const wxFileName missing = wxFileName::DirName("/nonexistent/velmora/wxpreview");
    manager.setSkinPath(missing);
    EXPECT_EQ(manager.getSkinPath(), missing);

    try {
        manager.setSkinPath(wxFileName());
        FAIL() << "an empty name was taken";
    } catch (const CwxPreviewError& error) {
        EXPECT_EQ(error.getCode(), CwxPreviewError::kInvalidSkinManagerPath);
        // The full path of an empty wxFileName is empty, so the text ends right after the colon
        // and space.
        EXPECT_EQ(text(error), "invalid path: ");
        EXPECT_EQ(testsupport::utf8(error.getType()), "invalidSkinManagerPath");
    }
    // The refused call threw before its assignment, so the earlier folder is still set.
    EXPECT_EQ(manager.getSkinPath(), missing);

    const wxFileName override = wxFileName::DirName("/nonexistent/velmora/default");
    manager.setOverrideFolder(override);
    EXPECT_EQ(manager.getOverrideFolder(), override);
}

TEST(PreviewError, CodeNames)
{
    // The first entry spells out std::pair, which fixes the element type for the braced entries
    // after it. Codes 4 and 99 have no name and fall back to a text containing the number.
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
    // The text comes back with its %volume% placeholder still in place.
    EXPECT_EQ(app.getText("vantel.wx.preview.volume"), "Volume: %volume%%");
    EXPECT_EQ(app.getText("vantel.wx.preview.buffering"), "Buffering...");
    EXPECT_EQ(app.getText("no.such.key"), "untranslated!");
    // The built plug-in takes the handle.
    EXPECT_NO_THROW(app.setFocusWindow(0x1234));
    EXPECT_NO_THROW(app.setFocusWindow(0));
    EXPECT_TRUE(app.getVantelHandler());
}

TEST(PreviewError, APluginFailureCarriesThePluginsThreeTexts)
{
    // Through the forwarder, the built plug-in gets the record as its record
    // and refuses one without a text.
    const orvo::P<vantel::wx::preview::CVantelHandler> handler = vantel::wx::preview::createVantelHandler();
    const VantelShowRecord empty{};
    // The failure shows as a null pointer, not as an exception; the reason has to be fetched with
    // getLastError afterwards.
    EXPECT_FALSE(handler->getAnimationExtractor(&empty, nullptr, nullptr, 1, 0));
    const orvo::P<vantel::IError> error = handler->getLastError();
    // ASSERT ends the test here on null, because the lines below dereference the error.
    ASSERT_TRUE(error);
    const CwxPreviewError wrapped(error.get(), "Could not create VideoExtractor");
    EXPECT_EQ(testsupport::utf8(wrapped.getType()), "VantelError");
    // The expected layout is four labelled lines: the caller's message first, then the plug-in's
    // string, what and XML.
    EXPECT_EQ(text(wrapped), std::string("Message: Could not create VideoExtractor\nString: ") +
                                 error->getString() + "\nWhat: " + error->getWhat() +
                                 "\nXml: " + error->getXML());
    EXPECT_EQ(std::string(error->getWhat()), "Vantel_getAnimationExtractor");
    // A copy, as the error travels when thrown.
    const CwxPreviewError copy = wrapped;
    EXPECT_EQ(text(copy), text(wrapped));
    // Without an error object the three texts are empty.
    EXPECT_EQ(text(CwxPreviewError(nullptr, "Could not create AudioExtractor")),
              "Message: Could not create AudioExtractor\nString: \nWhat: \nXml: ");

    const orvo::P<vantel::IMessage> first = handler->createMessage(1);
    const orvo::P<vantel::IMessage> second = handler->createMessage(1);
    EXPECT_EQ(first->getKind(), 1);
    // Generations grow from one message to the next even when the kind is the same.
    EXPECT_GT(second->getGeneration(), first->getGeneration());
}

} // namespace
