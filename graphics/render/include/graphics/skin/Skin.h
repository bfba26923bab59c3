#pragma once

// Skins: how an element looks in each of its states. A skin type fixes its
// named states; a state is a stack of layers (pictures, text, custom
// content) painted one over the other. The content comes from the element
// that is painted (text and animation sources, custom layer painters).
// GUI thread only.

#include "graphics/Geometry.h"
#include "graphics/ResourceStore.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class wxWindow;
class wxXmlNode;

namespace graphics {
class CPaintContext;
class TEffectGraphicsContext;
} // namespace graphics

namespace graphics::skin {

class CLayer;

class ISkin : public virtual orvo::IBase {
public:
    virtual wxString getTypeName() const = 0;
    virtual void writeXml(wxXmlNode* node, IResourceOutputStore* store) = 0;
    virtual void readXml(wxXmlNode* node, IResourceInputStore* store) = 0;
};

class ITextSource : public virtual orvo::IBase {
public:
    virtual wxString getText(const wxString& key) = 0;
};

class IAnimationSource : public virtual orvo::IBase {
public:
    // The bitmap stays the source's; null when it has none of that name.
    virtual const wxBitmap* getBitmap(const wxString& name) = 0;
};

class ICustomLayerPainter : public virtual orvo::IBase {
public:
    virtual void paintCustomLayer(CLayer* layer, CPaintContext& context, TEffectGraphicsContext& gc,
                                  const CDoubleRect& rect, ITextSource* textSource,
                                  IAnimationSource* animationSource) = 0;
};

class CLayer : public orvo::CObject {
public:
    enum Kind : std::int32_t { kKindAnimation = 1, kKindText = 2, kKindCustom = 4 };

    // Paints the layer's content into the rectangle (in gc's coordinates).
    virtual void paint(CPaintContext& context, TEffectGraphicsContext& gc, const CDoubleRect& rect,
                       ITextSource* textSource, IAnimationSource* animationSource,
                       ICustomLayerPainter* customPainter) = 0;

    virtual void writeXml(wxXmlNode* node, IResourceOutputStore* store);
    // Absent attributes leave values unchanged; numbers that do not parse
    // read as 0.
    virtual void readXml(wxXmlNode* node, IResourceInputStore* store);
    virtual wxString getTypeName() const = 0;
    // True only for text layers, which are painted at the target's resolution.
    virtual bool wantsTransformedPainting() const = 0;
    // (left + right, top + bottom) of the content margins.
    virtual CDoubleSize getContentSizeWithMargins(TEffectGraphicsContext* gc = nullptr,
                                                  ITextSource* textSource = nullptr,
                                                  IAnimationSource* animationSource = nullptr) const;
    // (width, the height of getContentSizeWithMargins).
    virtual CDoubleSize getSizeForExtent(TEffectGraphicsContext* gc, ITextSource* textSource,
                                         IAnimationSource* animationSource, int width) const;
    virtual std::int32_t getKind() const = 0;

    // The content rectangle of the layer in the rectangle.
    CDoubleRect getContentRect(const CDoubleRect& rect) const;

    CScaleMargins contentMargins;
    double horizontalAlignment = 0;
    double verticalAlignment = 0;
};

class CAnimationLayer : public CLayer {
public:
    static orvo::P<CAnimationLayer> create();

    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    wxString getTypeName() const override { return "animation"; }
    bool wantsTransformedPainting() const override { return false; }
    CDoubleSize getContentSizeWithMargins(TEffectGraphicsContext* gc = nullptr,
                                          ITextSource* textSource = nullptr,
                                          IAnimationSource* animationSource = nullptr) const override;
    std::int32_t getKind() const override { return kKindAnimation; }
    void paint(CPaintContext& context, TEffectGraphicsContext& gc, const CDoubleRect& rect,
               ITextSource* textSource, IAnimationSource* animationSource,
               ICustomLayerPainter* customPainter) override;

    // The attachment bitmap, else the source's bitmap for uriprop, else the
    // named bitmap under uriprop; null when none.
    const wxBitmap* getPicture(IAnimationSource* source) const;
    void setAttachmentBitmap(const wxBitmap& bitmap) { m_attachment = std::make_unique<wxBitmap>(bitmap); }
    const wxBitmap* getAttachmentBitmap() const { return m_attachment.get(); }
    // Names become XML element names: a name that is no XML name throws
    // wxutil::CWXError.
    void setNamedBitmap(const wxString& name, const wxBitmap& bitmap);
    const std::map<wxString, std::unique_ptr<wxBitmap>>& getNamedBitmaps() const { return m_named; }

    bool scalingEnabled = true;
    bool scalingProportional = false;
    CScaleMargins scaleMargins;
    wxString uriprop;

private:
    // A masked picture drawn through its alpha version, made once.
    const wxBitmap& drawable(const wxBitmap& picture);

    std::unique_ptr<wxBitmap> m_attachment;
    std::map<wxString, std::unique_ptr<wxBitmap>> m_named;
    std::map<const wxBitmap*, std::unique_ptr<wxBitmap>> m_alphaCache;
};

class CTextLayer : public CLayer {
public:
    CTextLayer();
    static orvo::P<CTextLayer> create();

    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    wxString getTypeName() const override { return "text"; }
    bool wantsTransformedPainting() const override { return true; }
    std::int32_t getKind() const override { return kKindText; }
    void paint(CPaintContext& context, TEffectGraphicsContext& gc, const CDoubleRect& rect,
               ITextSource* textSource, IAnimationSource* animationSource,
               ICustomLayerPainter* customPainter) override;
    // The text's extent on gc plus the margins, rounded.
    CDoubleSize getContentSizeWithMargins(TEffectGraphicsContext* gc = nullptr,
                                          ITextSource* textSource = nullptr,
                                          IAnimationSource* animationSource = nullptr) const override;
    CDoubleSize getSizeForExtent(TEffectGraphicsContext* gc, ITextSource* textSource,
                                 IAnimationSource* animationSource, int width) const override;
    // The colour as gc draws it: in mask mode the grey of its alpha.
    static wxColour drawnColour(const TEffectGraphicsContext& gc, const wxColour& colour);

    wxColour getColor() const { return colour; }
    wxColour getShadowColor() const { return shadowColour; }
    CDoublePoint getShadowRelPosition() const { return shadowOffset; }

    wxFont font;
    // Unset colours draw and are written as opaque black.
    wxColour colour;
    wxColour shadowColour;
    wxColour haloColour;
    CDoublePoint shadowOffset;
    bool haloEnabled = false;
    bool multiLineEnabled = false;
};

class CSkin;

class CCustomLayer : public CLayer {
public:
    static orvo::P<CCustomLayer> create();

    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    wxString getTypeName() const override { return "custom"; }
    bool wantsTransformedPainting() const override { return false; }
    std::int32_t getKind() const override { return kKindCustom; }
    void paint(CPaintContext& context, TEffectGraphicsContext& gc, const CDoubleRect& rect,
               ITextSource* textSource, IAnimationSource* animationSource,
               ICustomLayerPainter* customPainter) override;

    wxString id;
    // Shared with whoever else holds it; written once per store.
    orvo::P<CSkin> shape;

private:
    void paintCustom(CPaintContext& context, TEffectGraphicsContext& gc, const CDoubleRect& rect,
                     ITextSource* textSource, IAnimationSource* animationSource,
                     ICustomLayerPainter* customPainter);

    std::unique_ptr<wxImage> m_mask;
};

class CState : public orvo::CObject {
public:
    explicit CState(const wxString& name) : m_name(name) {}
    static orvo::P<CState> create(const wxString& name);

    virtual void writeXml(wxXmlNode* node, IResourceOutputStore* store);
    // Layers read are appended to those the state has.
    virtual void readXml(wxXmlNode* node, IResourceInputStore* store);

    // The largest extents over the layers, each dimension on its own.
    virtual CDoubleSize getSize(TEffectGraphicsContext* gc, ITextSource* textSource,
                                IAnimationSource* animationSource) const;
    virtual CDoubleSize getSizeForExtent(TEffectGraphicsContext* gc, ITextSource* textSource,
                                         IAnimationSource* animationSource, int width) const;

    const wxString& getName() const { return m_name; }
    std::size_t getLayerCount() const { return m_layers.size(); }
    orvo::P<CLayer> getLayer(std::size_t index) const { return m_layers.at(index); }
    void addLayer(const orvo::P<CLayer>& layer) { m_layers.push_back(layer); }

private:
    wxString m_name;
    std::vector<orvo::P<CLayer>> m_layers;
};

class CSkin : public orvo::CObject, public ISkin, public IReusableResource {
public:
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    // A "unique" that is no decimal integer throws orvo::CParseError.
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    std::int64_t getUniqueId() const override { return m_unique; }

    // The largest state size, each extent plus 1.
    virtual CDoubleSize getStateSize(TEffectGraphicsContext* gc, ITextSource* textSource,
                                     IAnimationSource* animationSource) const;
    // Measured outside a paint event: on a measuring graphics context whose
    // text metrics are those of a window's (the window is not drawn on).
    virtual CDoubleSize measureForWindow(wxWindow* window, ITextSource* textSource,
                                         IAnimationSource* animationSource) const;
    virtual CDoubleSize getStateSizeForExtent(TEffectGraphicsContext* gc, ITextSource* textSource,
                                              IAnimationSource* animationSource, int width) const;
    virtual CDoubleSize measureForWindowForExtent(wxWindow* window, ITextSource* textSource,
                                                  IAnimationSource* animationSource, int width) const;

    // The first state of that name, ignoring case; null when none.
    orvo::P<CState> findState(const wxString& name) const;
    void addState(const orvo::P<CState>& state) { m_states.push_back(state); }
    std::size_t getStateCount() const { return m_states.size(); }
    orvo::P<CState> getState(std::size_t index) const { return m_states.at(index); }
    const wxString& getId() const { return m_id; }
    void setId(const wxString& id) { m_id = id; }

protected:
    // Draws a fresh unique id in 0 .. 9999999998.
    explicit CSkin(const wxString& id);

private:
    wxString m_id;
    std::int64_t m_unique;
    std::vector<orvo::P<CState>> m_states;
};

// States "hover", "hover_low", "down", "disabled", "normal", "selected".
class CButtonSkin : public CSkin {
public:
    explicit CButtonSkin(const wxString& id = wxString());
    static orvo::P<CButtonSkin> create(const wxString& id = wxString());
    wxString getTypeName() const override { return "buttonskin"; }
};

// The one state "normal".
class CShapeSkin : public CSkin {
public:
    explicit CShapeSkin(const wxString& id = wxString());
    static orvo::P<CShapeSkin> create(const wxString& id = wxString());
    wxString getTypeName() const override { return "shapeskin"; }
};

// Renders one state of a skin: picture and custom layers into a 300 dpi
// offscreen bitmap drawn onto the target, then the text layers on the target
// at its own resolution.
class CStatePainter : public orvo::CObject {
public:
    static orvo::P<CStatePainter> create();

    // rect in document units (millimetres).
    void paint(CState* state, CPaintContext& context, TEffectGraphicsContext& gc, const CDoubleRect& rect,
               ITextSource* textSource, IAnimationSource* animationSource,
               ICustomLayerPainter* customPainter);
    // A text layer outside the offscreen pass goes through
    // paintElementTransformed, any other layer through its own paint.
    static void paintElement(CLayer* layer, CPaintContext& context, TEffectGraphicsContext& gc,
                             const CDoubleRect& target, const CDoubleRect& layerRect, ITextSource* textSource,
                             IAnimationSource* animationSource, ICustomLayerPainter* customPainter);
    // Lays the layer out in device pixels of the context's DC, centred on
    // the target rectangle and scaled by the matrix's zoom.
    static void paintElementTransformed(CLayer* layer, CPaintContext& context, TEffectGraphicsContext& gc,
                                        const CDoubleRect& target, const CDoubleRect& layerRect,
                                        ITextSource* textSource, IAnimationSource* animationSource,
                                        ICustomLayerPainter* customPainter);
    // The device rectangle of a layer rectangle at a resolution.
    static CDoubleRect deviceRect(const CDoubleRect& layerRect, const wxSize& ppi);
    // The offscreen size of a rectangle at 300 dpi.
    static wxSize offscreenSize(const CDoubleRect& rect, const CDoubleSize& stateSize);

    const wxBitmap* getLastBitmap() const { return m_bitmap.get(); }

private:
    static void paintLayers(CState* state, std::int32_t kinds, CPaintContext& context,
                            TEffectGraphicsContext& gc, const CDoubleRect& target,
                            const CDoubleRect& layerRect, ITextSource* textSource,
                            IAnimationSource* animationSource, ICustomLayerPainter* customPainter);

    std::unique_ptr<wxBitmap> m_bitmap;
};

// Exact names: "buttonskin", "shapeskin"; null for any other.
orvo::P<CSkin> createSkin(const wxString& typeName);
// Exact names: "animation", "text", "custom"; null for any other.
orvo::P<CLayer> createLayer(const wxString& typeName);

} // namespace graphics::skin
