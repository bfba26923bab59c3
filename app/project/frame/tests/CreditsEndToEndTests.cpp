// Credits end to end in the real window under Xvfb: a show of three large
// JPEGs loaded with the Load command gets fading end credits through the
// credits button and the wizard's pages, is saved and loaded again, and is
// produced into a 640 x 360 file that is probed, decoded and compared with
// the editor panel's frames (screenshots in the test output folder).

#include "JuxTestSupport.h"
#include "PictureFixtures.h"
#include "ProduceTestSupport.h"
#include "ShowRenderSupport.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicText.h"
#include "halv/CreditsWizard.h"
#include "halv/CreditsWizardEditModulesList.h"
#include "halv/CreditsWizardEditPages.h"
#include "halv/CreditsWizardResult.h"
#include "halv/DynamicRowListBoxRow.h"
#include "halv/EncodeWizard.h"
#include "halv/FinishedEncodingDialog.h"
#include "halv/ShowFrameRendering.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxCreditsItem.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/XmlWriter.h"

#include "testsupport/ColourAnswer.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using testsupport::ColourAnswer;

using halv::CBrindeckFrame;
using halv::CCreditsWizard;
using halv::CCreditsWizardResult;

// Follows one set of end credits from the wizard to the encoded movie and checks at each stage
// that they are unchanged. Helpers send hand-made wx events to the real controls; where an event
// opens a modal dialog, its answers or driver are set up first, because the event returns after
// the dialog has closed. creditsFacts turns credits into strings that outlive them, compared
// across saving and loading. sharesOf and smallDifference turn decoded frames into numbers. The
// stages build on each other, so their order is fixed. kFrameRate converts between times and frame
// numbers.
constexpr double kFrameRate = 25;
using rendertest::imageOf;
const wxColour kBlue(20, 40, 160);

wxString wx(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// Answers the open and the save dialogs with one path.
class FileAnswer : public projecttest::OneFileAnswer {
public:
    bool showSaveFileDialog(wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&,
                            int, wxFileName& path) override
    {
        path = wxFileName(answer);
        return true;
    }
};

// A missing name or a window of another type is recorded as a failure and null is returned.
// ASSERT_NE cannot be used here, as gtest's fatal assertions need a function returning void.
template <class T> T* find(wxWindow* parent, const char* name)
{
    T* found = dynamic_cast<T*>(parent->FindWindow(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// ProcessEvent runs the handlers before it returns; the toolkit turns afterwards let events they
// have queued arrive, so callers can check the result at once.
void process(wxWindow* target, wxEvent& event)
{
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
    testsupport::letToolkitWork(3);
}

// Searches all descendants of the parent, so a wizard's own buttons and those on a page are both
// reached. The command event then propagates from the button up to the handler of an enclosing
// window.
void pressButton(wxWindow* parent, int id)
{
    wxWindow* button = parent->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    process(button, event);
}

// A press on a clickable picture; its choice arrives after the press.
void clickPicture(wxWindow* page, const char* bitmap, const char* radio)
{
    wxWindow* picture = find<wxWindow>(page, bitmap);
    ASSERT_NE(picture, nullptr);
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    process(picture, press);
    // Can be checked here because process has already given the toolkit its turns.
    EXPECT_TRUE(find<wxRadioButton>(page, radio)->GetValue()) << bitmap;
}

// The row is selected first, for handlers that read the selection instead of the event's index.
// The event is handed straight to the list's parent and still carries the list's id, by which
// event tables match it.
void activate(wxListView* list, long row)
{
    list->Select(row);
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    event.m_itemIndex = row;
    process(list->GetParent(), event);
}

// The credits' attributes, then per page its elements: kind, place, size
// and plain text. Element ids are the session's own and left out.
std::vector<std::string> creditsFacts(const CCreditsWizardResult& credits)
{
    std::vector<std::string> facts;
    // A throwaway node: writeXml puts the attributes on it, and they are read back in the order
    // written, so that order is part of the comparison.
    wxXmlNode root(wxXML_ELEMENT_NODE, "credits");
    credits.writeXml(&root);
    for (const wxXmlAttribute* a = root.GetAttributes(); a; a = a->GetNext()) {
        facts.push_back(std::string((a->GetName() + "=" + a->GetValue()).utf8_str()));
    }
    for (std::int32_t d = 0; d < credits.getDocumentCount(); ++d) {
        const orvo::P<graphics::CGraphicDocument> page = credits.getDocument(d);
        facts.push_back("page " + std::to_string(d));
        for (std::int32_t e = 0; e < page->getElementCount(); ++e) {
            const orvo::P<graphics::CGraphicElement> element = page->getElement(e);
            const auto* text = dynamic_cast<const graphics::CGraphicText*>(element.get());
            // Six decimals hide rounding in the saved text from the comparison. The plain text
            // comes last after a space, which lets the test look for a fact ending in " OMEGA";
            // other elements end in the bare space.
            facts.push_back(std::string(wxString::Format("%d %.6f %.6f %.6f %.6f ", element->getType(),
                                                         element->getCenter().x, element->getCenter().y,
                                                         element->getSize().width, element->getSize().height)
                                            .utf8_str()) +
                            (text ? std::string(text->getPlainText().utf8_str()) : std::string()));
        }
    }
    return facts;
}

// Mean absolute difference per channel value at 160 x 90.
double smallDifference(const wxImage& a, const wxImage& b)
{
    // Bringing both images to one size makes their bytes comparable index by index, and the
    // smoothing evens out fine noise from the video compression.
    const wxImage x = a.Scale(160, 90, wxIMAGE_QUALITY_HIGH);
    const wxImage y = b.Scale(160, 90, wxIMAGE_QUALITY_HIGH);
    double sum = 0;
    for (int i = 0; i < 160 * 90 * 3; ++i) {
        sum += std::abs(int(x.GetData()[i]) - int(y.GetData()[i]));
    }
    // There are 160 * 90 * 3 = 43200 channel values, so images that are 12 apart in each of them
    // give 12.0.
    return sum / (160 * 90 * 3);
}

// The shares of pixels near the colour and of near-white ones.
struct Shares {
    // Both fields hold pixel counts during the loop in sharesOf and become fractions from 0 to 1
    // when divided at its end.
    double colour = 0;
    double white = 0;
};
Shares sharesOf(const wxImage& image, const wxColour& colour)
{
    Shares shares;
    const unsigned char* rgb = image.GetData();
    const std::size_t count = std::size_t(image.GetWidth()) * image.GetHeight();
    for (std::size_t i = 0; i < count; ++i, rgb += 3) {
        // Each channel may be up to 24 away, which allows for lossy encoding. For kBlue (20, 40,
        // 160) that accepts red 0 to 44, green 16 to 64 and blue 136 to 184, so no pixel counts
        // both as this colour and as white.
        const bool near = std::abs(rgb[0] - colour.Red()) < 25 && std::abs(rgb[1] - colour.Green()) < 25 &&
                          std::abs(rgb[2] - colour.Blue()) < 25;
        shares.colour += near ? 1 : 0;
        shares.white += rgb[0] > 200 && rgb[1] > 200 && rgb[2] > 200 ? 1 : 0;
    }
    shares.colour /= double(count);
    shares.white /= double(count);
    return shares;
}

// Holds the steps of the test as methods on the real frame. The track list and its credits are
// looked up anew at each call, because loading a project replaces the entries.
class CreditsEndToEnd : public producetest::ProduceFrameTest {
protected:
    void SetUp() override
    {
        // Both settings are made before the base class's SetUp, so that they are in place for
        // whatever it creates.
        halv::getApp()->setLastSelectedProfile(wxString());
        halv::getApp()->setAspectRatio(1);
        ProduceFrameTest::SetUp();
    }

    halv::CSlideshowTrackListBox* list() const { return m_frame->getTrackList(); }

    // Null when there are no end credits or the first entry is of another type. The pointer is a
    // borrowed one: the local entries are gone on return, so it is good only while the track list
    // keeps the entry.
    CCreditsWizardResult* endCredits() const
    {
        const auto entries = list()->getCreditsWithPosition(CCreditsWizardResult::kEnd);
        auto* entry = entries.empty()
                          ? nullptr
                          : orvo::dynamicCast<halv::CTrackListBoxCreditsItem>(entries.front().get());
        return entry ? entry->peekCredits() : nullptr;
    }

    // Three 1600 x 1200 JPEGs of their own colour, 4 s each.
    std::string writeShow()
    {
        halv::CXmlWriter writer(true, 2);
        // With 4 s for each picture and no transitions the pictures do not overlap, so 2.0 s is
        // the middle of the first one.
        writer.writeSetting("pictureduration", "4.000000");
        writer.writeSetting("transitionduration", "0.000000");
        writer.writeSetting("autolengthenabled", "false");
        writer.writeSetting("kenburnseffect", "false");
        const fixtures::Bgra colours[] = {{40, 60, 220, 255}, {220, 80, 40, 255}, {60, 200, 60, 255}};
        for (int i = 0; i < 3; ++i) {
            const std::string path = m_dir.file("picture" + std::to_string(i) + ".jpg");
            const fixtures::Bgra colour = colours[i];
            fixtures::writeJpeg(path, 1600, 1200, [colour](int, int) { return colour; });
            writer.addPicture(wx(path), 4, 0, true, nullptr);
        }
        const std::string project = m_dir.file("show.bdkprj");
        const wxString document = writer.getDocumentText();
        const wxScopedCharBuffer text = document.utf8_str();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned. Binary mode and the explicit length keep the UTF-8
        // bytes as they are.
        std::ofstream(project, std::ios::binary) << std::string(text.data(), text.length());
        return project;
    }

    // Runs a menu command of the frame with the file dialogs answered by the given path; it serves
    // both loading and saving.
    void command(int id, const std::string& file)
    {
        // Both answer objects have to exist before the event is sent, as the dialogs open while it
        // is being processed.
        testsupport::ModalAnswers answers;
        FileAnswer dialogs;
        dialogs.answer = wx(file);
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
        // Pictures may still be waiting for the resolver after a load. The limit of 300 rounds
        // makes a resolver that never finishes end in failed checks and not in a hanging test.
        for (int round = 0; round < 300 && list()->getResolver()->getPendingCount() > 0; ++round) {
            testsupport::letToolkitWork(2);
        }
        // No message box is expected here, so each one shown becomes a failure with its text.
        for (const auto& shown : answers.shown()) {
            ADD_FAILURE() << shown.caption << ": " << shown.message;
        }
    }

    // Position, type, background (the colour from the colour dialog, no
    // fade), the fading page: two pages from the modules, the first one's
    // text edited, 6 s; Create.
    void addEndCredits()
    {
        // A fatal assertion inside the lambda leaves just the lambda. The flag, set on its last
        // line, tells the outer function whether all pages were passed.
        bool created = false;
        // Has to be in place before the credits button is pressed at the end, since that press
        // returns only once the modal wizard has closed.
        projecttest::DriveWhenModal<CCreditsWizard> drive([&](CCreditsWizard* wizard) {
            ASSERT_EQ(wizard->GetCurrentPage(), wizard->getPositionPage());
            testsupport::saveWindowGrab(wizard, "credits_wizard_position.png");
            clickPicture(wizard->getPositionPage(), "EndBitmap", "EndRadioButton");
            pressButton(wizard, wxID_FORWARD);
            ASSERT_EQ(wizard->GetCurrentPage(), wizard->getTypePage());
            clickPicture(wizard->getTypePage(), "FadingPagesBitmap", "FadingPagesRadioButton");
            pressButton(wizard, wxID_FORWARD);

            wxWindow* background = wizard->getBackgroundPage();
            ASSERT_EQ(wizard->GetCurrentPage(), background);
            auto* colour = find<wxRadioButton>(background, "UseColorBackgroundRadioButton");
            // SetValue on a radio button sends no event, so the one a user's click would cause is
            // sent by hand below.
            colour->SetValue(true);
            wxCommandEvent selected(wxEVT_RADIOBUTTON, colour->GetId());
            process(colour, selected);
            {
                // Limited to this block, so that the colour answer covers a single press; asked
                // then proves that the dialog was opened exactly once.
                ColourAnswer answer(kBlue);
                pressButton(background, find<wxWindow>(background, "SelectColorButton")->GetId());
                EXPECT_EQ(answer.asked, 1);
            }
            EXPECT_EQ(wizard->getBackgroundPage()->getColour(), kBlue);
            // Set without an event as well; the test later reads the outcome through isFadeInOut.
            find<wxCheckBox>(background, "FadeCreditsInOutCheckBox")->SetValue(false);
            testsupport::letToolkitWork(3);
            testsupport::saveWindowGrab(wizard, "credits_wizard_background.png");
            pressButton(wizard, wxID_FORWARD);

            halv::creditswizard::CEditFadingPage* fading = wizard->getFadingPage();
            ASSERT_EQ(wizard->GetCurrentPage(), fading);
            // One module is activated before the new page is added and another after it, so the
            // two pages get different contents. The test relies on that when it compares their
            // produced frames.
            activate(fading->getModulesList(), 0);
            fading->addNewPage();
            activate(fading->getModulesList(), 1);
            ASSERT_EQ(fading->getPagesList()->getPageCount(), 2);
            const orvo::P<graphics::CGraphicDocument> first = fading->getPagesList()->getPage(0);
            graphics::CGraphicText* text = nullptr;
            // Stops at the first text element. The raw pointer stays good because first keeps the
            // page, and with it the element, alive.
            for (std::int32_t i = 0; i < first->getElementCount() && !text; ++i) {
                text = dynamic_cast<graphics::CGraphicText*>(first->getElement(i).get());
            }
            ASSERT_NE(text, nullptr) << "the module's text";
            ASSERT_NE(text->getRichTextBuffer(), nullptr);
            // The text replaced in the module's style.
            wxRichTextBuffer edited(*text->getRichTextBuffer());
            wxRichTextAttr style;
            // The style has to be read before Clear, which drops the text together with its
            // attributes.
            edited.GetStyle(0, style);
            edited.Clear();
            edited.SetDefaultStyle(style);
            edited.AddParagraph("OMEGA", &style);
            text->setRichTextBuffer(&edited);
            EXPECT_EQ(text->getPlainText(), "OMEGA");
            // The text was changed directly on the element, behind the page's back, so the page is
            // shown again before the grab.
            fading->showPage(first.get());
            testsupport::letToolkitWork(3);
            testsupport::saveWindowGrab(wizard, "credits_wizard_fading.png");
            // Unlike SetValue, ChangeValue sends no text event, so the 6 has to be picked up from
            // the field itself when the wizard moves on.
            find<wxTextCtrl>(fading, "DurationTextField")->ChangeValue("6");
            pressButton(wizard, wxID_FORWARD);
            created = true;
        });
        // Blocks until the wizard is closed; the driver above does its work during this call.
        pressButton(m_frame, find<wxWindow>(m_frame, "CreditsButton")->GetId());
        EXPECT_TRUE(created);
    }

    // The produce button through the encode wizard to the small profile.
    void produce(const std::string& target)
    {
        testsupport::ModalAnswers answers;
        m_launches.install(m_frame);
        bool driven = false;
        projecttest::DriveWhenModal<halv::CEncodeWizard> wizard([&](halv::CEncodeWizard* w) {
            // Generic over the panel type, since it picks from the format panels and then from the
            // profile panels. It selects the radio button, sends the event SetValue leaves out,
            // and returns the panel.
            const auto pick = [](const auto& panels, const char* key) {
                for (auto* panel : panels) {
                    if (panel->getKey() == key) {
                        wxRadioButton* radio = panel->getRadioButton();
                        radio->SetValue(true);
                        wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
                        process(radio, event);
                        return panel;
                    }
                }
                ADD_FAILURE() << key;
                // All returns of a lambda must have one type. The decay strips reference and const
                // from the container's element, which gives the same pointer type as the return in
                // the loop.
                return static_cast<std::decay_t<decltype(*panels.begin())>>(nullptr);
            };
            auto* format = pick(w->getFormatPanels(), "halv.profile.format.wmv.computer");
            ASSERT_NE(format, nullptr);
            pressButton(w, wxID_FORWARD);
            // The profile panels are asked for by the chosen format, hence the format has to be
            // picked first.
            ASSERT_NE(pick(w->getProfilePanels(format->getFormat().get()), "halv.profile.wmv.small"),
                      nullptr);
            pressButton(w, wxID_FORWARD);
            // Leaves the page after the profiles as it stands and goes on to the file page.
            pressButton(w, wxID_FORWARD);
            find<wxTextCtrl>(w->getFilePage(), "FileEdit")->SetValue(wx(target));
            pressButton(w, wxID_FORWARD);
            driven = true;
        });
        // The dialog at the end of encoding is modal too. Without this driver nobody would close
        // it and the press on the encode button would not return.
        projecttest::DriveWhenModal<halv::CFinishedEncodingDialog> finished(
            [](halv::CFinishedEncodingDialog* d) { d->EndModal(wxID_OK); });
        wxWindow* button = find<wxWindow>(m_frame, "HalvernFooterPanel_EncodeButton");
        ASSERT_NE(button, nullptr);
        // Enabled here whatever state the frame has left it in, so the test says nothing about
        // when the button becomes available.
        button->Enable();
        pressButton(m_frame, button->GetId());
        for (const auto& shown : answers.shown()) {
            ADD_FAILURE() << shown.caption << ": " << shown.message;
        }
        EXPECT_TRUE(driven);
    }

    // The editor panel's frame at the time: the pictures there and the
    // credits over them.
    wxImage panelFrame(double time) const
    {
        const auto found = list()->getItemsAtTime(time);
        halv::TrackItemList items(found.begin(), found.end());
        for (const auto& credits : list()->getCreditsAt(time)) {
            items.push_back(credits);
        }
        const std::unique_ptr<wxBitmap> frame =
            halv::renderFrameAtTime(items, time, nullptr, false, false, false, *wxBLACK);
        // A missing frame becomes an empty image, which the caller detects with IsOk.
        return frame ? frame->ConvertToImage() : wxImage();
    }

    // The project refers to its pictures by path, so the folder has to last for the whole test,
    // including the second load and the encoding.
    testsupport::TempDir m_dir;
    producetest::Launches m_launches;
};

TEST_F(CreditsEndToEnd, FadingCreditsFromTheWizardAreSavedLoadedAndProduced)
{
    if (!juxtest::haveTool("ffmpeg") || !juxtest::haveTool("ffprobe")) {
        GTEST_SKIP() << "needs ffmpeg and ffprobe";
    }
    command(CBrindeckFrame::kLoadProjectId, writeShow());
    ASSERT_EQ(list()->getPictureCount(), 3);
    // Taken from the loaded list; all later times and lengths are counted from it.
    const double pictures = list()->getTotalLength();

    addEndCredits();
    const CCreditsWizardResult* added = endCredits();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getType(), CCreditsWizardResult::kFading);
    EXPECT_EQ(added->getBackgroundType(), CCreditsWizardResult::kSingleColour);
    EXPECT_EQ(added->getColour(), kBlue);
    EXPECT_FALSE(added->isFadeInOut());
    EXPECT_DOUBLE_EQ(added->getDuration(), 6);
    ASSERT_EQ(added->getDocumentCount(), 2);
    EXPECT_NEAR(list()->getTotalLength(), pictures + 6, 1e-6);
    const auto entry = list()->getCreditsWithPosition(CCreditsWizardResult::kEnd).front();
    EXPECT_NEAR(entry->getStart(), pictures, 1e-6) << "after the last picture";
    EXPECT_TRUE(m_frame->isModified());
    testsupport::saveWindowGrab(list(), "tracklist_credits_entry.png");
    // Taken as strings now, because the load further down replaces the entries and added must not
    // be followed after it.
    const std::vector<std::string> written = creditsFacts(*added);
    // Makes sure the edited text is among the facts; without this, credits that had lost it before
    // saving would still compare equal after loading.
    EXPECT_NE(std::find_if(written.begin(), written.end(),
                           [](const std::string& fact) { return fact.ends_with(" OMEGA"); }),
              written.end());

    // Save As, then Load: the same credits come back.
    const std::string saved = m_dir.file("saved.bdkprj");
    command(CBrindeckFrame::kSaveProjectAsId, saved);
    EXPECT_FALSE(m_frame->isModified());
    command(CBrindeckFrame::kLoadProjectId, saved);
    ASSERT_EQ(list()->getPictureCount(), 3);
    const CCreditsWizardResult* loaded = endCredits();
    ASSERT_NE(loaded, nullptr);
    // A different object shows that the credits were read from the file and are not the ones left
    // over from the wizard.
    EXPECT_NE(loaded, added);
    EXPECT_EQ(creditsFacts(*loaded), written);
    EXPECT_NEAR(list()->getTotalLength(), pictures + 6, 1e-6);

    const std::string movie = m_dir.file("credits.wmv");
    produce(movie);
    const juxtest::Probe probe = juxtest::probe(movie);
    ASSERT_TRUE(probe.ok) << "ffprobe reads the movie";
    ASSERT_TRUE(probe.video());
    EXPECT_EQ(probe.video()->width, 640);
    EXPECT_EQ(probe.video()->height, 360);
    // As many frames as the track list is long.
    EXPECT_NEAR(probe.video()->frames / kFrameRate, pictures + 6, 1 / kFrameRate + 1e-6)
        << probe.video()->frames;

    // The middles of the two pages, and a picture before them.
    const std::vector<double> times = {2.0, pictures + 1.48, pictures + 4.48};
    std::vector<int> numbers;
    for (double t : times) {
        // With pictures at 12 s the times are 2.0, 13.48 and 16.48 s, which give frames 50, 337
        // and 412. Rounding matters: a product just below 337 would be cut to 336 by a plain
        // conversion.
        numbers.push_back(int(std::lround(t * kFrameRate)));
    }
    const rendertest::Frames frames = rendertest::decode(movie, 640, 360, numbers);
    // Fatal, as the code below indexes the pictures by the positions in times.
    ASSERT_EQ(frames.pictures.size(), times.size());
    std::vector<wxImage> produced;
    for (const auto& picture : frames.pictures) {
        produced.push_back(imageOf(picture, 640, 360));
    }
    EXPECT_LT(sharesOf(produced[0], kBlue).colour, 0.1) << "no credits over the pictures";
    // Starts at 1 because index 0 is the picture before the credits. Of the 640 * 360 = 230400
    // pixels, more than 138240 must be near the colour and at least 461 near white.
    for (std::size_t i = 1; i < 3; ++i) {
        const Shares shares = sharesOf(produced[i], kBlue);
        std::printf("page %zu: colour %.4f white %.4f\n", i, shares.colour, shares.white);
        EXPECT_GT(shares.colour, 0.6) << "page " << i << " mostly the colour";
        EXPECT_GT(shares.white, 0.002) << "page " << i << " shows white text";
    }
    // Rules out that both times show the same page, which would pass the share checks above.
    EXPECT_GT(smallDifference(produced[1], produced[2]), 1.0) << "the two pages differ";
    produced[1].SaveFile(testsupport::testOutputFolder() + "/credits_produced_page1.png", wxBITMAP_TYPE_PNG);

    for (std::size_t i = 0; i < times.size(); ++i) {
        // Uses the rounded frame number and not the time asked for, so that the panel draws the
        // very instant of the decoded frame.
        const double t = numbers[i] / kFrameRate;
        const wxImage shown = panelFrame(t);
        ASSERT_TRUE(shown.IsOk()) << t;
        // The limit of 12 out of 255 leaves room for what scaling and compression change.
        EXPECT_LE(smallDifference(produced[i], shown), 12) << "at " << t << " s";
    }
}

} // namespace
