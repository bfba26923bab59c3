#pragma once

// The movies of a disc project: the written base of the model's objects,
// the movie base with its XML, ids and copying, the editable movies that
// carry their show as text (slideshow, edited movie), and what a movie
// contributes to a show description: the one-pass and the looped infile and
// the record with which it asks the plug-in for an animation extractor.
// Movie file and theme movie are in MovieKinds.h.
//
// Movies are built and used by one thread at a time; only the id generator
// is shared (under its own lock).

#include "tovrin/data/Chapter.h"

#include "graphics/ResourceStore.h"
#include "vantel/infilexml/InfileXml.h"
#include "vantel/vantel.h"

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class wxXmlNode;

namespace tovrin::data {

// The extractor settings are the plug-in's show record itself: one
// definition for both sides, native pointers in the record's field order.
using SExtractorSettings = VantelShowRecord;
static_assert(
    offsetof(SExtractorSettings, height) < offsetof(SExtractorSettings, width) &&
        offsetof(SExtractorSettings, width) < offsetof(SExtractorSettings, infile) &&
        offsetof(SExtractorSettings, infile) < offsetof(SExtractorSettings, baseUri) &&
        offsetof(SExtractorSettings, baseUri) < offsetof(SExtractorSettings, frameRateNumerator) &&
        offsetof(SExtractorSettings, frameRateNumerator) <
            offsetof(SExtractorSettings, frameRateDenominator) &&
        offsetof(SExtractorSettings, frameRateDenominator) < offsetof(SExtractorSettings, filterFolder) &&
        offsetof(SExtractorSettings, filterFolder) < offsetof(SExtractorSettings, animationFolder) &&
        offsetof(SExtractorSettings, animationFolder) < offsetof(SExtractorSettings, themeFolder) &&
        offsetof(SExtractorSettings, themeFolder) < offsetof(SExtractorSettings, pixelAspectNumerator) &&
        offsetof(SExtractorSettings, pixelAspectNumerator) <
            offsetof(SExtractorSettings, pixelAspectDenominator),
    "extractor settings: height, width, infile, base path, 25, 1, three folders, two zeros");

enum MovieType : std::int32_t {
    kMovieFile = 0,
    kMovieSlideshow = 1,
    kMovieEdited = 2,
    kMovieTheme = 3,
    kMovieCustom = 5
};

// Everything of the model that is written to XML.
class CEncodable : public orvo::CObject {
public:
    // Does nothing in every class of the model.
    virtual void hook(void* argument);
    // Appends an empty "finished-files" child.
    virtual void save(wxXmlNode* node, graphics::IResourceOutputStore* store);
    virtual void load(wxXmlNode* node, graphics::IResourceInputStore* store);
};

class CMovie : public CEncodable, public virtual graphics::IReusableResource {
public:
    // The initial values; the id drawn from the movies' generator.
    CMovie();
    ~CMovie() override;

    // Copies the values and the thumbnails the other has; shares its
    // chapter objects.
    virtual void copyFrom(const CMovie& other);
    virtual std::int32_t getType() const = 0;
    virtual bool isDurationUnknown() const { return duration < 0; }
    // Localised; empty for a theme movie and for type 4.
    virtual wxString getTypeDisplayName() const;
    virtual orvo::P<CMovie> newInstance() const = 0;
    virtual orvo::P<CMovie> clone() const = 0;
    virtual bool isMovieFile() const = 0;
    // The movie repeated to fill the duration. A pass without a description
    // or without video time ends the repetition.
    virtual orvo::P<vantel::infilexml::CInfile> makeLoopedInfile(double time, double duration);
    // One pass of the movie; none when it has no description.
    virtual orvo::P<vantel::infilexml::CInfile> makeInfile(double time) = 0;
    // Fills the record; its texts point into this movie and stay valid until
    // the next call or the movie's end.
    virtual SExtractorSettings* getExtractorSettings(SExtractorSettings* settings, double time,
                                                     std::int32_t width, std::int32_t unused) = 0;
    virtual double getMinDuration() { return minDuration; }

    // "type", "title", "duration", "menu-entry", "min-duration",
    // "audio-duration", "width", "height", "id", "aspect-ratio" (other
    // values throw "Unkown Screen Type"), the thumbnails, "chapters".
    void save(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    // Absent attributes leave their members; "type" is not read.
    void load(wxXmlNode* node, graphics::IResourceInputStore* store) override;

    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override { save(node, store); }
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override { load(node, store); }
    // The object's address.
    std::int64_t getUniqueId() const override;

    // Zeroes the record and points its three folder fields at the path
    // manager's folders as file URIs ("file:///c:/" for an unset one).
    void fillExtractorFolders(SExtractorSettings* settings);

    double getDuration() const { return duration; }
    void setWidth(std::int32_t value) { width = value; }
    void setHeight(std::int32_t value) { height = value; }
    // Keep copies.
    void setThumbnail(const wxBitmap& bitmap);
    void setThumbnailLarge(const wxBitmap& bitmap);
    const wxBitmap* getThumbnail() const { return thumbnail.get(); }
    const wxBitmap* getThumbnailLarge() const { return thumbnailLarge.get(); }
    // "movie%d" of the id.
    wxString makeDefaultId() const;
    std::int32_t getChapterCount() const { return static_cast<std::int32_t>(chapters.size()); }
    // None outside 0 .. count - 1.
    orvo::P<CChapter> getChapter(std::int32_t index) const;
    void addChapter(CChapter* chapter);
    // The other's chapters become clones of this movie's.
    void copyChaptersTo(CMovie& other) const;

    std::int32_t aspectRatio = 0;
    bool menuEntry = true;
    double duration = -1;
    double audioDuration = -1;
    double minDuration = -1;
    std::unique_ptr<wxBitmap> thumbnail;
    std::unique_ptr<wxBitmap> thumbnailLarge;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t id = 0;
    wxString title;
    std::vector<orvo::P<CChapter>> chapters;
    std::string firstFolderURI;
    std::string secondFolderURI;
    std::string themeFolderURI;
};

// A movie whose content is a show description kept as text.
class CEditable : public CMovie {
public:
    // Then the texts as the memory resources "editor.xml" and "vantel.xml"
    // (UTF-8) when they are not empty.
    void save(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void load(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    // The texts too when the other is editable.
    void copyFrom(const CMovie& other) override;
    // The first "infile" inside the wrapper of vantelXml; none when the text
    // does not parse or has none.
    orvo::P<vantel::infilexml::CInfile> makeInfile(double time) override;
    // Height = trunc(width x the aspect factor), 25/1 frames a second, the
    // infile text kept in extractorInfileText, base path "C:\".
    SExtractorSettings* getExtractorSettings(SExtractorSettings* settings, double time, std::int32_t width,
                                             std::int32_t unused) override;

    // The infile printed as "infile", wrapped in "<vantel-xml>\n" ...
    // "\n</vantel-xml>\n", into both texts.
    void setInfile(const vantel::infilexml::CInfile& infile);

    wxString editorXml;
    wxString vantelXml;
    std::string extractorInfileText;
};

class CSlideshow : public CEditable {
public:
    std::int32_t getType() const override { return kMovieSlideshow; }
    orvo::P<CMovie> newInstance() const override;
    // The chapters are copies.
    orvo::P<CMovie> clone() const override;
    bool isMovieFile() const override { return false; }
};

class CEditedMovie : public CEditable {
public:
    std::int32_t getType() const override { return kMovieEdited; }
    orvo::P<CMovie> newInstance() const override;
    orvo::P<CMovie> clone() const override;
    bool isMovieFile() const override { return false; }
};

// "movie-file", "slideshow", "edited-movie", "theme", "custom"; other values
// throw orvo::CException "Unknown Movie type".
wxString movieTypeToText(std::int32_t type);
// The first of the texts of 0 to 3 that equals the text ignoring case;
// every other text ("custom" too) throws "Unknown Movie type".
std::int32_t movieTypeFromText(const wxString& text);
// A new empty movie of the type 0 to 3; none for other types.
orvo::P<CMovie> newMovie(std::int32_t type);
orvo::P<CSlideshow> newSlideshow();
orvo::P<CEditedMovie> newEditedMovie();

// Infile items with whole-second starts.
orvo::P<vantel::infilexml::CTrack> newTrack(std::int32_t index, std::int32_t start, double duration);
orvo::P<vantel::infilexml::CAudio> newAudio(std::int32_t start, double duration, const orvo::String& src);
orvo::P<vantel::infilexml::CVideo> newVideo(std::int32_t start, double duration,
                                            const orvo::String& infileId);

// The infile printed as "infile" text (its bytes, as the renderer reads them).
std::string infileText(const vantel::infilexml::CInfile& infile);

} // namespace tovrin::data
