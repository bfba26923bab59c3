// The main frame of the editor tests: square, without the safe zone, one
// 192 x 108 picture of one colour for 5 s, shown at 1 s; and a title on it.
#pragma once

#include "DialogTestEnvironment.h"
#include "ScreenButtons.h"
#include "halv/BrindeckFrame.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"

#include "graphics/GraphicText.h"

#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/image.h>

namespace projecttest {

// The picture file goes into `folder`; null (and a failure) when it cannot
// be written.
inline halv::CBrindeckFrame* showFrameWithOnePicture(const testsupport::TempDir& folder,
                                                     const wxColour& colour = wxColour(20, 90, 200))
{
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    app->setAspectRatio(1);
    app->setDisplaySafeZone(false);
    halv::CBrindeckFrame* frame = showMainFrame<halv::CBrindeckFrame>();
    const std::string path = folder.file("picture.png");
    wxImage picture(192, 108);
    picture.SetRGB(wxRect(0, 0, 192, 108), colour.Red(), colour.Green(), colour.Blue());
    EXPECT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    frame->getTrackList()->addPicture(wxFileName(wxString::FromUTF8(path)), 5.0, -1);
    frame->getTrackList()->relayout(nullptr, 5.0, 1.0, false, true);
    frame->showTime(1.0, false);
    testsupport::letToolkitWork();
    return frame;
}

// "New text" through the editor panel's screen button, its text set: the
// title's subtitle item; null (and a failure) when the row got none.
inline orvo::P<halv::CTrackListBoxSubtitleItem> addTitle(halv::CBrindeckFrame* frame, const wxString& text)
{
    editorpaneltest::clickScreenButton(frame->getEditorPanel(),
                                       halv::CSlideshowVideoEditorPanelEditor::kIdNewText);
    halv::CTrackListBoxSubtitleRow* row = frame->getTrackList()->getSubtitleRow();
    EXPECT_EQ(row->getItemCount(), 1);
    if (row->getItemCount() != 1)
        return nullptr;
    orvo::P<halv::CTrackListBoxSubtitleItem> title = row->getSubtitleAt(0);
    static_cast<graphics::CGraphicText*>(title->peekDocument()->getElement(0).get())->setText(text, true);
    return title;
}

} // namespace projecttest
