// The slideshow frame: construction and the slideshow slots outside the
// project side.

#include "halv/BrindeckFrame.h"

#include "halv/TracklistWriter.h"

#include <wx/defs.h>

namespace halv {

// Fills 15 evenly spaced zoom levels with a step of 58 / 15, about 3.87. They start at 2 and end
// at about 56.13, since the upper bound of 60 is not itself a level.
CBrindeckFrame::CBrindeckFrame(wxWindow* parent) : CSlideshowHalvernFrame(parent)
{
    const double step = (60.0 - 2.0) / 15.0;
    for (int i = 0; i < 15; ++i)
        m_zoomLevels.push_back(2.0 + step * i);
    // An index into m_zoomLevels, so it must stay below 15; 4 selects about 17.47.
    m_zoomIndex = 4;
}

CBrindeckFrame::~CBrindeckFrame() = default;

std::map<wxString, wxString> CBrindeckFrame::getProduceMenuText() const
{
    return {};
}

void CBrindeckFrame::showTime(double time, bool select)
{
    CSlideshowHalvernFrame::showTime(time, select);
}

void CBrindeckFrame::getAllowedFileKinds(bool& videos, bool& pictures) const
{
    videos = false;
    pictures = true;
}

void CBrindeckFrame::onArrowKey(int) {}

bool CBrindeckFrame::editTitle()
{
    return true;
}

void CBrindeckFrame::addCredits() {}

void CBrindeckFrame::addFiles(double time)
{
    CSlideshowHalvernFrame::addFiles(time);
}

// Adds nothing and reports false for whatever file it is given.
bool CBrindeckFrame::addFile(const wxFileName&, const wxArrayString&, const wxArrayString&, double, double,
                             vantel::IDecoderProgress*)
{
    return false;
}

void CBrindeckFrame::getNoThemeTexts(wxString& caption, wxString& text) const
{
    caption.clear();
    text.clear();
}

// Goes through this class's addFiles, which passes the time on to the base frame.
void CBrindeckFrame::onAdd(double time)
{
    addFiles(time);
}

void CBrindeckFrame::onEdit()
{
    CSlideshowHalvernFrame::onEdit();
}

// Leaves both reference arguments as the caller set them.
void CBrindeckFrame::onResizeUpdate(CDynamicRowListBox*, int, int, double&, double&) {}

} // namespace halv
