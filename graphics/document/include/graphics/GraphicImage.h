#pragma once

// The picture element: a private copy of a picture, the file it came from,
// scale margins that keep its borders unscaled when stretched, and a cache of
// renderings at the size last painted (one per painted container and
// quality flag), so that repainting at an unchanged size costs one bitmap
// draw; turned, also at an unchanged angle. Painting needs the GUI thread.

#include "graphics/GraphicElement.h"
#include "graphics/TurnedPicture.h"

#include <wx/bitmap.h>
#include <wx/filename.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace graphics {

// Owned resources by (painted container, flag). The container's identity is
// compared at full pointer width, so two containers never share a slot.
template <class Resource, class Flag> class TResourceBuffer : public orvo::CObject {
public:
    using Key = std::pair<std::uintptr_t, Flag>;

    // The slot of the key, created empty when new.
    std::unique_ptr<Resource>& slot(const void* container, Flag flag)
    {
        return m_resources[Key(reinterpret_cast<std::uintptr_t>(container), flag)];
    }
    // The key's resource, removed from the buffer; null when there is none.
    std::unique_ptr<Resource> take(const void* container, Flag flag)
    {
        auto found = m_resources.find(Key(reinterpret_cast<std::uintptr_t>(container), flag));
        if (found == m_resources.end()) {
            return nullptr;
        }
        std::unique_ptr<Resource> resource = std::move(found->second);
        m_resources.erase(found);
        return resource;
    }
    // Moves every resource of the other buffer here (over this one's of the
    // same key); the other is left empty.
    void takeFrom(TResourceBuffer& other)
    {
        for (auto& [key, resource] : other.m_resources) {
            if (resource) {
                m_resources[key] = std::move(resource);
            }
        }
        other.m_resources.clear();
    }
    void clear() { m_resources.clear(); }
    std::size_t size() const { return m_resources.size(); }

private:
    std::map<Key, std::unique_ptr<Resource>> m_resources;
};

class CGraphicImage : public CGraphicElement {
public:
    CGraphicImage();
    // Copies the picture; the size and then the centre come from the
    // rectangle (listeners hear of both).
    CGraphicImage(const CDoubleRect& rect, const wxBitmap& bitmap);
    ~CGraphicImage() override;
    static orvo::P<CGraphicElement> create();

    // Null without a picture; the element keeps ownership.
    const wxBitmap* getBitmap() const { return m_bitmap.get(); }
    // Stores a copy; clears the render cache and the hit-test mask. A new
    // picture has no stored bytes: it is encoded when written.
    void setBitmap(const wxBitmap& bitmap);
    // The bytes the picture was read from, written back unchanged while the
    // picture is; empty for a picture set here or drawn.
    const CPictureSource& getPictureSource() const { return m_source; }
    const wxFileName& getFileName() const { return m_fileName; }
    void setFileName(const wxFileName& fileName) { m_fileName = fileName; }
    const CScaleMargins& getScaleMargins() const { return m_scaleMargins; }
    void setScaleMargins(const CScaleMargins& margins) { m_scaleMargins = margins; }
    bool isNoScale() const { return m_noScale; }
    void setNoScale(bool on) { m_noScale = on; }
    // Keeps the box but takes the picture's aspect ratio.
    void fitToImage();
    // Renderings held by the cache (for tests and diagnostics).
    std::size_t getRenderCount() const { return m_renderCache.size(); }

    void setRotation(double degrees) override;
    void setAttributeFlag(int index, bool value) override;
    void paint(CPaintContext& context) override;
    bool isEmpty() const override { return !m_bitmap; }
    wxString getHint() const override;
    orvo::P<CGraphicElement> clone() const override;
    void copyFrom(const CGraphicElement* other) override;
    std::int32_t getType() const override { return kTypeImage; }
    wxString getTypeName() const override { return wxString(); }
    void setColoured(bool on) override;
    // Drops the picture and the file name; cache and margins stay.
    void clearContent() override;

    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

private:
    void dropRenderings();
    void dropTurnedPictures();
    // The cached rendering for the key at the pixel size, remade when absent
    // or of another size.
    const wxBitmap& rendering(const CPaintContext& context, int width, int height, bool withMargins);
    void drawRotated(CPaintContext& context, const wxBitmap& bitmap, const CDoubleRect& pivot,
                     const CDoubleRect& target);

    std::unique_ptr<wxBitmap> m_bitmap;
    CPictureSource m_source;
    TResourceBuffer<wxBitmap, bool> m_renderCache;
    // The renderings a turn took out of the cache, taken back by the next
    // paint of their key (they do not depend on the rotation).
    TResourceBuffer<wxBitmap, bool> m_unturnedRenderings;
    // The turned pixels of the last turned paint, by quality flag only (one
    // per container would pile up: a drag paints through a container of its
    // own); a turn keeps them, as they know their transform and rendering.
    CTurnedPicture m_turnedPictures[2];
    wxFileName m_fileName;
    CScaleMargins m_scaleMargins;
    bool m_noScale = false;
};

} // namespace graphics
