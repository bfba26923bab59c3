#pragma once

// The disc-menu content document as far as the show writers need it: the
// display settings, the infile entries with their show descriptions, and an
// empty menu. Written with TinyXML; nothing here reads it back.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <cstdint>
#include <string>
#include <vector>

class TiXmlElement;

namespace vantel::infilexml {
class CInfile;
}

namespace yrk::discmenuxml {

enum DiscFormat : std::int32_t { kNoFormat = -1, kDvd = 0, kMiniDvd = 1, kBluray = 2 };
enum AspectRatio : std::int32_t { kNoAspect = -1, kAspect169 = 0, kAspect43 = 1 };
enum DisplayFormat : std::int32_t { kPal = 1, kNtsc = 2 };
enum InfileType : std::int32_t {
    kInfileMovie = 0,
    kInfileBackground = 1,
    kInfileDependent = 2,
    kInfileHover = 3
};
enum InfileSubtype : std::int32_t {
    kSubtypeMovie = 0,
    kSubtypeSlideshow = 1,
    kSubtypeEditedMovie = 2,
    kSubtypeBackground = 3,
    kSubtypeThemeM3d = 4
};

// The texts of the values; a value outside its table throws CDiscMenuError
// ("unknown format", "unknown aspect", "unknown display format", "unknown
// infile type", "unknown infile subtype").
const char* formatToText(std::int32_t format);
const char* aspectToText(std::int32_t aspect);
const char* displayFormatToText(std::int32_t format);
const char* infileTypeToText(std::int32_t type);
const char* infileSubtypeToText(std::int32_t subtype);

class IDiscMenuNode : public virtual orvo::IBase {
public:
    // Writes attributes and children into an element the parent named.
    virtual void write(TiXmlElement* element) const = 0;
};

class CDisplaySettings : public orvo::CObject, public IDiscMenuNode {
public:
    void write(TiXmlElement* element) const override;

    void setFormat(std::int32_t format) { m_format = format; }
    void setAspect(std::int32_t aspect) { m_aspect = aspect; }
    void setDisplayFormat(std::int32_t format) { m_displayFormat = format; }
    void setSize(std::int32_t width, std::int32_t height)
    {
        m_width = width;
        m_height = height;
    }
    std::int32_t getFormat() const { return m_format; }
    std::int32_t getAspect() const { return m_aspect; }
    std::int32_t getDisplayFormat() const { return m_displayFormat; }

private:
    std::int32_t m_format = kNoFormat;
    std::int32_t m_aspect = kNoAspect;
    std::int32_t m_displayFormat = kPal;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

// One movie of the disc with its show description.
class CInfile : public orvo::CObject, public IDiscMenuNode {
public:
    // An empty show description.
    CInfile();
    ~CInfile() override;
    void write(TiXmlElement* element) const override;

    // Code-page (Latin-1) text.
    void setId(const std::string& id) { m_id = id; }
    // UTF-8; written only when not empty.
    void setTitle(const std::string& title) { m_title = title; }
    void setType(std::int32_t type) { m_type = type; }
    void setSubtype(std::int32_t subtype) { m_subtype = subtype; }
    void setVideoSize(std::int32_t width, std::int32_t height)
    {
        m_videoWidth = width;
        m_videoHeight = height;
    }
    void addChapter(double time) { m_chapters.push_back(time); }
    orvo::P<vantel::infilexml::CInfile> getInfile() const;
    void setInfile(vantel::infilexml::CInfile* infile);

private:
    std::vector<double> m_chapters;
    orvo::P<vantel::infilexml::CInfile> m_infile;
    std::int32_t m_videoWidth = 0;
    std::int32_t m_videoHeight = 0;
    std::string m_id;
    std::string m_title;
    std::int32_t m_type = kInfileMovie;
    std::int32_t m_subtype = kSubtypeMovie;
};

class CInfiles : public orvo::CObject, public IDiscMenuNode {
public:
    void write(TiXmlElement* element) const override;
    void addInfile(CInfile* infile) { m_infiles.emplace_back(infile); }
    int getInfileCount() const { return static_cast<int>(m_infiles.size()); }

private:
    std::vector<orvo::P<CInfile>> m_infiles;
};

// The document root: display settings, infiles and an empty menu.
class CContent : public orvo::CObject, public IDiscMenuNode {
public:
    CContent();
    ~CContent() override;
    void write(TiXmlElement* element) const override;

    orvo::P<CDisplaySettings> getDisplaySettings() const { return m_displaySettings; }
    orvo::P<CInfiles> getInfiles() const { return m_infiles; }
    // "content" printed with one tab per level, "\n" line ends and no
    // declaration; one Latin-1 character per byte.
    orvo::String toString() const;

private:
    orvo::P<CDisplaySettings> m_displaySettings;
    orvo::P<CInfiles> m_infiles;
};

} // namespace yrk::discmenuxml
