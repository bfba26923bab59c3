#pragma once

// The producers that turn a show into a disc description: one for a disc
// with a menu, one without. Each is used for one produce call. Here both
// answer a description with the disc's display settings only (no infiles,
// no pages): no disc is written in this program.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

namespace yrk::discmenuxml {
class CContent;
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

protected:
    // A description whose display settings follow the choices: "bluray" or
    // "dvd", "pal" or "ntsc", "169" or "43", and for Blu-ray the size 1280 x
    // 720 or 1920 x 1080 (0 x 0 otherwise).
    orvo::P<yrk::discmenuxml::CContent> newContent() const;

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
    // The job folder holds the disc job's files; nothing is written there.
    CMenuContentProducer(bool pal, bool bluRay, bool hd720, bool wide, const orvo::String& videoInfileText,
                         const orvo::String& audioInfileText, const orvo::String& jobFolder,
                         const orvo::String& discTitle);

    orvo::P<yrk::discmenuxml::CContent> produce() override;

    const orvo::String& getJobFolder() const { return m_jobFolder; }
    const orvo::String& getDiscTitle() const { return m_discTitle; }

private:
    orvo::String m_jobFolder;
    orvo::String m_discTitle;
};

class CNoMenuContentProducer : public CMenuContentProducerBase {
public:
    CNoMenuContentProducer(bool pal, bool bluRay, bool hd720, bool wide, const orvo::String& videoInfileText,
                           const orvo::String& audioInfileText);

    orvo::P<yrk::discmenuxml::CContent> produce() override;
};

orvo::P<CMenuContentProducerBase> createMenuContentProducer(bool pal, bool bluRay, bool hd720, bool wide,
                                                            const orvo::String& videoInfileText,
                                                            const orvo::String& audioInfileText,
                                                            const orvo::String& jobFolder,
                                                            const orvo::String& discTitle);
orvo::P<CMenuContentProducerBase> createNoMenuContentProducer(bool pal, bool bluRay, bool hd720, bool wide,
                                                              const orvo::String& videoInfileText,
                                                              const orvo::String& audioInfileText);

} // namespace halv
