/*
 * Checks the error class that carries a numeric kind and a message: how a kind becomes a name,
 * that copies stand on their own, and that an error thrown by value can be caught through its
 * interface.
 */
#include "halv/Error.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <memory>

namespace {

TEST(ErrorTest, KindNames)
{
    struct Case {
        int kind;
        const char* name;
    };
    // Numbers without a name, such as 9, 13 and the negative -1, read as "unknown", yet getCode
    // still returns the number passed in.
    const Case cases[] = {
        {0, "FileNotFoundError"}, {1, "Halvern_JUXError"},
        {2, "InternalError"},     {3, "MissingPlugin"},
        {4, "MissingResource"},   {5, "AnimationMissing"},
        {6, "AnimationError"},    {7, "XMLError"},
        {8, "FileNotReadable"},   {9, "unknown"},
        {10, "unknown"},          {11, "FreeImageError"},
        {12, "ProjectXmlError"},  {13, "unknown"},
        {18, "TarvelError"},      {19, "CouldNotCreateDirectory"},
        {20, "unknown"},          {-1, "unknown"},
    };
    for (const Case& c : cases) {
        const halv::CError error(c.kind, "message");
        EXPECT_EQ(error.getCode(), c.kind);
        EXPECT_STREQ(error.getWhat(), c.name) << c.kind;
        EXPECT_STREQ(error.getString(), "message");
        EXPECT_EQ(error.getXML(), nullptr);
    }
}

TEST(ErrorTest, CopiesOwnTheirTexts)
{
    // Outlives the original made in the inner block, so the checks after it would read freed
    // memory if a copy took over only pointers.
    std::unique_ptr<halv::CError> copy;
    {
        halv::CError original(19, wxString::FromUTF8("Ordner \u00bbx\u00ab fehlt"));
        copy = std::make_unique<halv::CError>(original);
    }
    EXPECT_EQ(copy->getCode(), 19);
    EXPECT_STREQ(copy->getWhat(), "CouldNotCreateDirectory");
    EXPECT_STREQ(copy->getString(), "Ordner \u00bbx\u00ab fehlt");

    // A default-made error has null texts, not empty ones.
    halv::CError holder;
    EXPECT_EQ(holder.getString(), nullptr);
    EXPECT_EQ(holder.getWhat(), nullptr);
    holder = *copy;
    // Dropping the source shows that assignment, too, made its own text.
    copy.reset();
    EXPECT_STREQ(holder.getString(), "Ordner \u00bbx\u00ab fehlt");
}

TEST(ErrorTest, ThrownByValueCaughtThroughTheInterface)
{
    try {
        throw halv::CError(halv::CError::kXMLError, "bad value");
    } catch (const halv::IError& error) {
        EXPECT_EQ(error.getCode(), 7);
        EXPECT_STREQ(error.getWhat(), "XMLError");
    }
}

} // namespace
