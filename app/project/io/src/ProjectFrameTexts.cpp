/*
 * Joins the main frame's title and wildcard texts from their parts; the save wildcard is the open
 * filter with a star in front, so a change to the filter reaches both dialogs.
 */
#include "halv/ProjectFrameTexts.h"

#include "halv/ProductInfo.h"
#include "wxutil/StringLocalizer.h"

namespace halv {

namespace {

wxString allFilesText()
{
    return wxutil::localizeToWxString(u"halv.CSlideshowHalvernFrame.allfiles", u"All files");
}

} // namespace

wxString formatProjectWindowTitle(const wxString& typeText, const wxString& existingFilePath, bool modified)
{
    wxString title = wxString::FromUTF8(kProductName) + " - " + typeText;
    if (!existingFilePath.empty()) {
        title += " (" + existingFilePath + ")";
    }
    if (modified) {
        title += "*";
    }
    return title;
}

wxString formatProjectFileFilter(const wxString& typeText, const wxString& extension)
{
    return wxString::Format("%s (*%s)|*%s|%s (*.*)|*.*", typeText, extension, extension, allFilesText());
}

wxString formatProjectSaveWildcard(const wxString& typeText, const wxString& extension)
{
    // For the type "Show" and the extension ".x" the result begins "*Show (*.x)|*.x|".
    return "*" + formatProjectFileFilter(typeText, extension);
}

} // namespace halv
