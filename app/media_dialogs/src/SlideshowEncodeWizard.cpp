/*
 * Adapts the general encode wizard to slideshows by supplying a suggested target path and the
 * wording of the pages. Construction is passed straight on to CEncodeWizard, and the path depends
 * on the profile selected at the time of the call.
 */
#include "halv/SlideshowEncodeWizard.h"

#include "DialogResources.h"

#include "halv/HalvernApp.h"
#include "halv/profile/MediaFormats.h"

namespace halv {

CSlideshowEncodeWizard::CSlideshowEncodeWizard(wxWindow* parent, double showLength, int preset)
    : CEncodeWizard(parent, showLength, preset)
{
}

wxString CSlideshowEncodeWizard::getDefaultTargetFile()
{
    wxFileName file = getApp()->getLastEncodedFileSaveDir();
    file.SetName(dialogs::localized("halv.CSlideshowEncodeWizard.defaultfilename", "My slideshow"));
    orvo::P<profile::IProfile> profile = getSelectedProfile();
    // Without a selected profile the extension is left as it came with the last save location.
    if (profile) {
        const std::string extension = profile->getExtension();
        // The length is passed along, so the conversion does not depend on a terminating zero.
        file.SetExt(wxString::FromUTF8(extension.data(), extension.size()));
    }
    return file.GetFullPath();
}

// Keys come in pairs: a page name for its heading, and the same name with ".description" for the
// explanatory line.
std::map<wxString, wxString> CSlideshowEncodeWizard::getPageTexts()
{
    struct Row {
        const char* key;
        const char* english;
        const char* messageKey;
    };
    const Row rows[] = {
        {"targetformat", "Target format", "halv.CSlideshowEncodeWizard.1.firstlabel"},
        {"targetformat.description", "Please select a target format for this slideshow.",
         "halv.CSlideshowEncodeWizard.1.secondlabel"},
        {"filesize", "Filesize", "halv.CSlideshowEncodeWizard.2.firstlabel"},
        {"filesize.description", "Please select the quality and filesize of the slideshow.",
         "halv.CSlideshowEncodeWizard.2.secondlabel"},
        {"targetprofile", "Target Profile", "halv.CSlideshowEncodeWizard.1.1.firstlabel"},
        {"targetprofile.description", "Please select a formatprofile for this slideshow",
         "halv.CSlideshowEncodeWizard.1.1.secondlabel"},
        {"targetfile", "Select file", "halv.CSlideshowEncodeWizard.3.firstlabel"},
        {"targetfile.description", "Please choose the destination filename for this slideshow.",
         "halv.CSlideshowEncodeWizard.3.secondlabel"},
    };
    std::map<wxString, wxString> texts;
    for (const Row& row : rows) {
        // Assignment means a repeated key would silently replace the earlier text, so keys in the
        // table must be unique.
        texts[row.key] = dialogs::localized(row.messageKey, row.english);
    }
    return texts;
}

} // namespace halv
