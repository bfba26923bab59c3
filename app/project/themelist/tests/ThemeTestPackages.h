#pragma once

// Theme packages written by the tests: a zip archive with "theme.xml" whose
// documents keep their pictures as entries of the same archive.

#include "graphics/Geometry.h"
#include "halv/ThemeList.h"
#include "testsupport/TempDir.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

class wxXmlNode;

namespace graphics {
class CZipResources;
}

namespace themetest {

// The names a theme list shows, sorted.
inline std::vector<wxString> rowNames(const halv::CThemeList& list)
{
    std::vector<wxString> names;
    for (long row = 0; row < long(list.getListedCount()); ++row) {
        names.push_back(list.OnGetItemText(row, 0));
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Package {
    // Fills the root of "theme.xml"; the store writes into the archive.
    std::function<void(wxXmlNode& root, graphics::CZipResources& store)> fill;
    std::map<wxString, std::string> entries;
    bool withXml = true;
    std::string rawXml;
};

// The package as <dir>/<name>; its path.
wxString writePackage(const testsupport::TempDir& dir, const std::string& name, const Package& package);
wxXmlNode* add(wxXmlNode& parent, const wxString& name);
// A format element with a document of `shapes` small red squares.
void addFormat(wxXmlNode& formats, const char* name, graphics::CZipResources& store, int shapes);

// One filled rectangle of a document, with its tags.
struct Shape {
    graphics::CDoubleRect rect;
    wxColour colour;
    std::vector<wxString> tags;
    wxString name;
};
// A format element with a document of those shapes.
void addShapes(wxXmlNode& formats, const char* name, graphics::CZipResources& store,
               const std::vector<Shape>& shapes);
std::string pngBytes(int width, int height);

} // namespace themetest
