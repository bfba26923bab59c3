#pragma once

// Theme packages made by the tests: "theme.xml" from a root node that the
// test fills through a zip resource store which names skins by "skin-id",
// as the shipped theme does.

#include "graphics/ZipResources.h"

#include <wx/xml/xml.h>

#include <functional>
#include <string>

namespace disctest {

using RootWriter = std::function<void(wxXmlNode* root, graphics::IResourceOutputStore* store)>;

// Registers the skin button's and the disc elements' factories once.
void registerElementFactories();

// Writes the package at the path; extra entries (name, bytes) go first.
void writeThemePackage(const std::string& path, const RootWriter& writeRoot,
                       const std::vector<std::pair<std::string, std::string>>& extraEntries = {});

} // namespace disctest
