#pragma once

// Pieces of disc projects for the producer tests: button skins with a
// "hover_low" state, action buttons, slideshow movies, pages, and the
// content read back.

#include "tovrin/data/ActionButton.h"
#include "tovrin/data/Project.h"

#include "graphics/skin/Skin.h"
#include "vantel/infilexml/InfileXml.h"
#include "yrk/discmenuxml/DiscMenuXml.h"

#include <wx/image.h>

#include <filesystem>
#include <string>
#include <vector>

namespace producertest {

// Registers the skin button's and the disc elements' factories once.
void registerElementFactories();

// A button skin whose every state draws the picture; "hover_low" too.
orvo::P<graphics::skin::CButtonSkin> pictureSkin(const wxImage& picture);
// A solid picture of the colour (alpha kept).
wxImage solidPicture(int width, int height, const wxColour& colour);

orvo::P<tovrin::data::CGraphicActionButton> actionButton(graphics::skin::CSkin* skin, double x, double y,
                                                         double width, double height);
orvo::P<tovrin::data::CGraphicActionButton> playButton(graphics::skin::CSkin* skin, double x, double y,
                                                       std::int32_t movieId, std::int32_t chapter = 0);
orvo::P<tovrin::data::CGraphicActionButton> pageButton(graphics::skin::CSkin* skin, double x, double y,
                                                       std::int32_t changePageType,
                                                       const wxString& pageName = wxString());

// A show of one picture of the duration with silent sound.
orvo::P<vantel::infilexml::CInfile> pictureShow(double duration);
orvo::P<tovrin::data::CSlideshow> slideshow(const wxString& title, double duration = 5);
// A page with the 16:9 content box (0, 0, 160, 90).
orvo::P<tovrin::data::CPage> page(const wxString& name, bool main = false,
                                  std::int32_t usage = tovrin::data::kUsageMainMenu);

// The ids of the content's infile entries, in order.
std::vector<std::string> infileIds(const yrk::discmenuxml::CContent& content);
std::string text(const orvo::String& value);
// The number of file names in the folder that match the pattern.
std::size_t filesLike(const std::filesystem::path& folder, const std::string& pattern);
// The menu page of that id, or null.
orvo::P<yrk::discmenuxml::CPage> menuPage(const yrk::discmenuxml::CContent& content, const std::string& id);
orvo::P<yrk::discmenuxml::CInfile> infileEntry(const yrk::discmenuxml::CContent& content,
                                               const std::string& id);

} // namespace producertest
