// Full repaints of the text editor's rich-text control against a plain
// wxRichTextCtrl (buffered paint) with the same buffer and size, in the same
// run: 100 repaints each of a 600 x 400 control holding 40 styled paragraphs
// (two fonts, bold, italic, three colours). Prints both times and the ratio
// (aim: 1.5 or less). Needs a display.
//
//   richtext_bench [--quick]   (100 repaints; --quick 20)

#include "BenchToolkit.h"
#include "graphics/components/RichTextCtrl.h"

#include <wx/frame.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

void fill(wxRichTextBuffer& buffer)
{
    const wxColour colours[] = {wxColour(200, 0, 0), wxColour(0, 120, 0), wxColour(0, 0, 200)};
    const wxString faces[] = {"Serif", "Sans"};
    long at = 0;
    for (int i = 0; i < 40; ++i) {
        const wxString text =
            wxString::Format("Paragraph %d: the quick brown fox jumps over the lazy dog.\n", i);
        buffer.InsertTextWithUndo(at, text, nullptr);
        wxRichTextAttr attr;
        attr.SetFontFaceName(faces[i % 2]);
        attr.SetFontSize(12);
        attr.SetFontWeight(i % 3 == 0 ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
        attr.SetFontStyle(i % 4 == 1 ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
        attr.SetTextColour(colours[i % 3]);
        buffer.SetStyle(wxRichTextRange(at, at + long(text.length()) - 1), attr);
        at += long(text.length());
    }
}

double repaintMilliseconds(wxWindow* control, int repaints)
{
    control->Refresh();
    control->Update();
    const auto begin = Clock::now();
    for (int i = 0; i < repaints; ++i) {
        control->Refresh();
        control->Update();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count() / repaints;
}

} // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int repaints = quick ? 20 : 100;
    if (!startBenchToolkit(argv[0])) {
        return 1;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "richtext_bench", wxPoint(0, 0), wxSize(1240, 440));
    const long style = wxRE_MULTILINE | wxVSCROLL | wxHSCROLL;
    auto* ours = new graphics::components::CRichTextCtrl(frame, wxID_ANY, wxString(), wxPoint(0, 0),
                                                         wxSize(600, 400), style);
    auto* plain = new wxRichTextCtrl(frame, wxID_ANY, wxString(), wxPoint(620, 0), wxSize(600, 400), style);
    wxRichTextBuffer buffer;
    fill(buffer);
    ours->setBuffer(buffer);
    plain->GetBuffer().Copy(buffer);
    plain->GetBuffer().SetRichTextCtrl(plain);
    plain->GetBuffer().Invalidate(wxRICHTEXT_ALL);
    plain->LayoutContent();
    frame->Show();
    for (int i = 0; i < 20; ++i) {
        wxTheApp->Yield(true);
    }
    // Alternating rounds, so neither control gets the warmer machine.
    double oursTime = 0;
    double plainTime = 0;
    for (int round = 0; round < 2; ++round) {
        oursTime += repaintMilliseconds(ours, repaints / 2);
        plainTime += repaintMilliseconds(plain, repaints / 2);
    }
    std::printf("richtext_bench: %d full repaints of 600 x 400, 40 styled paragraphs\n", repaints);
    std::printf("  CRichTextCtrl (effect DC)      %8.3f ms per repaint\n", oursTime / 2);
    std::printf("  wxRichTextCtrl (buffered paint) %8.3f ms per repaint\n", plainTime / 2);
    std::printf("  ratio %.2f (aim 1.5 or less)\n", plainTime > 0 ? oursTime / plainTime : 0.0);
    frame->Destroy();
    wxEntryCleanup();
    return 0;
}
