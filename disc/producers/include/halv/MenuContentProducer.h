#pragma once

// The application's disc content producers: one for a disc with a menu (a
// disc project with the show as its one movie and a main page from the
// program's menu theme, produced by the disc-menu content producer), one
// without (the display settings and one infile entry for the show). Each
// serves one produce call on the GUI thread; errors pass to the caller.
//
// A menu theme that cannot be used (it does not load, or the main page it
// gives reaches no movie) would lose the show: the menu producer logs it and
// answers the no-menu description for the same choices.

#include "tovrin/data/Page.h"
#include "tovrin/data/Project.h"
#include "tovrin/data/Theme.h"

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <wx/filename.h>

namespace yrk::discmenuxml {
class CContent;
}
namespace vantel::infilexml {
class CInfile;
}

namespace halv {

class CMenuContentProducerBase : public orvo::CObject {
public:
    // hd720 only counts for a Blu-ray disc; the texts are the show's picture
    // stream and sound infile texts.
    CMenuContentProducerBase(bool pal, bool bluRay, bool hd720, bool wide,
                             const orvo::String& videoInfileText, const orvo::String& audioInfileText);

    virtual orvo::P<yrk::discmenuxml::CContent> produce() = 0;

    bool isPal() const { return m_pal; }
    bool isBluRay() const { return m_bluRay; }
    bool isHd720() const { return m_hd720; }
    bool isWide() const { return m_wide; }
    const orvo::String& getVideoInfileText() const { return m_videoInfileText; }
    const orvo::String& getAudioInfileText() const { return m_audioInfileText; }

private:
    bool m_pal;
    bool m_bluRay;
    bool m_hd720;
    bool m_wide;
    orvo::String m_videoInfileText;
    orvo::String m_audioInfileText;
};

class CMenuContentProducer : public CMenuContentProducerBase {
public:
    // Loads the default menu theme ("simplemenu.tovrintheme" in the "menu"
    // folder of the path manager's themes folder) with that folder's skin
    // packages. The job folder receives the content producer's files.
    CMenuContentProducer(bool pal, bool bluRay, bool hd720, bool wide, const orvo::String& videoInfileText,
                         const orvo::String& audioInfileText, const wxFileName& jobFolder,
                         const orvo::String& discTitle);

    orvo::P<yrk::discmenuxml::CContent> produce() override;

    const wxFileName& getJobFolder() const { return m_jobFolder; }
    const orvo::String& getDiscTitle() const { return m_discTitle; }
    orvo::P<tovrin::data::CTheme> getTheme() const { return m_theme; }
    bool isThemeLoaded() const { return m_themeLoaded; }

    // The folder of the menu themes and their skins; the default theme file.
    static wxFileName menuThemeFolder();
    static wxFileName defaultMenuThemeFile();

    // The project produce() builds (its steps before the content producer).
    orvo::P<tovrin::data::CProject> buildProject();

private:
    orvo::P<tovrin::data::CTheme> m_theme;
    bool m_themeLoaded = false;
    wxFileName m_jobFolder;
    orvo::String m_discTitle;
};

class CNoMenuContentProducer : public CMenuContentProducerBase {
public:
    CNoMenuContentProducer(bool pal, bool bluRay, bool hd720, bool wide, const orvo::String& videoInfileText,
                           const orvo::String& audioInfileText);

    orvo::P<yrk::discmenuxml::CContent> produce() override;
};

// The application's creators of the disc model's objects, each new and empty.
orvo::P<tovrin::data::CTheme> newTheme();
orvo::P<tovrin::data::CProject> newProject();
orvo::P<vantel::infilexml::CInfile> newInfile();
orvo::P<tovrin::data::CSlideshow> newSlideshow();
orvo::P<tovrin::data::CPage> newPage();

// Control characters dropped: the disc label as the menu's title.
orvo::String discTitleOfLabel(const wxString& label);

} // namespace halv
