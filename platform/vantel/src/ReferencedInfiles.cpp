// Referenced infiles are spliced into the show's text before it is parsed,
// so that the engine renders them as nested track lists; the extractor then
// needs nothing of the context after it is made.
#include "ReferencedInfiles.h"

#include "ShowEngine.h"

#include <tinyxml.h>

#include <memory>

namespace vantel::plugin {
namespace {

// Bounds the nesting of infiles, which also ends the recursion when an infile refers to itself:
// depths 0 to 3 are looked up, depth 4 becomes an empty list.
constexpr int kMaxDepth = 4;

// Copies the text out by its length and then releases the reference getValue handed over. A null
// context, a missing value and an empty one all come back as an empty string.
std::string contextValue(const VantelContext* context, const std::string& id)
{
    VantelText* text = context ? context->functions->getValue(context, id.c_str()) : nullptr;
    if (!text)
        return {};
    std::string value(text->functions->getText(text), text->functions->getLength(text));
    text->functions->release(text);
    return value;
}

class Resolver {
public:
    explicit Resolver(const VantelContext* context) : m_context(context) {}

    // The video track list of the infile under `id`, resolved in turn; null
    // when the context has none or it does not parse.
    std::unique_ptr<TiXmlElement> trackList(const std::string& id, double duration, int depth)
    {
        // Only an empty id gives null, which leaves the item in place. The other failures give an
        // empty list of the item's duration, so the item still fills its time.
        if (id.empty() || depth >= kMaxDepth) {
            if (id.empty())
                return nullptr;
            engine::logLine("referenced infile \"" + id + "\" nests too deep; shown as nothing");
            return emptyList(duration);
        }
        const std::string text = contextValue(m_context, id);
        if (text.empty()) {
            engine::logLine("referenced infile \"" + id + "\" is not in the context; shown as nothing");
            return emptyList(duration);
        }
        TiXmlDocument document;
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
        const TiXmlElement* root = document.RootElement();
        const TiXmlElement* list = !root ? nullptr
                                   : root->ValueStr() == "videotracklist"
                                       ? root
                                       : root->FirstChildElement("videotracklist");
        if (document.Error() || !list) {
            engine::logLine("referenced infile \"" + id + "\" has no video track list; shown as nothing");
            return emptyList(duration);
        }
        // The list belongs to the local document and dies with it, hence the clone. It is resolved
        // one level deeper here, because the caller does not descend into a replacement.
        auto copy = std::unique_ptr<TiXmlElement>(static_cast<TiXmlElement*>(list->Clone()));
        resolve(*copy, depth + 1);
        // The referencing item's duration overrides the list's own; when it is missing or zero,
        // the list keeps what it had.
        if (duration > 0)
            copy->SetDoubleAttribute("duration", duration);
        return copy;
    }

    static std::unique_ptr<TiXmlElement> emptyList(double duration)
    {
        auto list = std::make_unique<TiXmlElement>("videotracklist");
        list->SetDoubleAttribute("duration", duration);
        list->SetAttribute("id", "");
        return list;
    }

    // Replaces the referencing items under `element`.
    void resolve(TiXmlElement& element, int depth)
    {
        for (TiXmlElement* child = element.FirstChildElement(); child;) {
            // Fetched first because ReplaceChild deletes the child. It inserts a copy of the
            // replacement, so the unique_ptr still frees its own.
            TiXmlElement* next = child->NextSiblingElement();
            if (std::unique_ptr<TiXmlElement> replacement = replacementOf(*child, depth)) {
                element.ReplaceChild(child, *replacement);
            } else {
                // The depth stays the same, since it counts infiles entered and not XML levels.
                resolve(*child, depth);
            }
            child = next;
        }
    }

private:
    static double duration(const TiXmlElement& element)
    {
        double value = 0;
        element.QueryDoubleAttribute("duration", &value);
        return value;
    }

    // Null means the item stays and its children are searched. For a theme only the first movie
    // child counts: its infile-id wins over its src, and a src alone turns the theme into a plain
    // video starting at 0.
    std::unique_ptr<TiXmlElement> replacementOf(const TiXmlElement& item, int depth)
    {
        if (item.ValueStr() == "video") {
            const char* id = item.Attribute("infile-id");
            return id && *id ? trackList(id, duration(item), depth) : nullptr;
        }
        if (item.ValueStr() != "theme")
            return nullptr;
        const TiXmlElement* movie = item.FirstChildElement("movie");
        if (!movie)
            return nullptr;
        const char* id = movie->Attribute("infile-id");
        if (id && *id)
            return trackList(id, duration(item), depth);
        const char* src = movie->Attribute("src");
        if (!src || !*src)
            return nullptr;
        auto video = std::make_unique<TiXmlElement>("video");
        video->SetDoubleAttribute("duration", duration(item));
        video->SetDoubleAttribute("starttime", 0);
        video->SetAttribute("src", src);
        return video;
    }

    // Borrowed and possibly null; it is used only while resolveReferencedInfiles runs.
    const VantelContext* m_context;
};

} // namespace

std::string resolveReferencedInfiles(const std::string& infile, const VantelContext* context)
{
    // A cheap text search that returns most simple input byte for byte, without a parse and
    // reprint. The movie test is needed because a theme with only a src has no infile-id.
    if (infile.find("infile-id") == std::string::npos && infile.find("<movie") == std::string::npos)
        return infile;
    TiXmlDocument document;
    document.Parse(infile.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    TiXmlElement* root = document.RootElement();
    if (document.Error() || !root)
        return infile; // the engine reports the parse error
    Resolver(context).resolve(*root, 0);
    TiXmlPrinter printer;
    printer.SetIndent("");
    document.Accept(&printer);
    return printer.Str();
}

} // namespace vantel::plugin
