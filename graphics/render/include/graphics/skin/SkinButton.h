#pragma once

// The "skin-button" element: a state button painted with a button skin. It
// picks the state from its flags (or a fixed state name) and is its own
// text source (the label) and animation source (its picture). Stored as a
// "state-button" node of type "skin-button". GUI thread only.

#include "graphics/GraphicElement.h"
#include "graphics/skin/Skin.h"

#include <memory>

namespace graphics::skin {

class CGraphicSkinButton : public CGraphicElement, public ITextSource, public IAnimationSource {
public:
    // The state button's defaults: label "StateButton", no skin.
    CGraphicSkinButton();
    // Label "SkinButton", 200 x 40 with the top-left corner at (0, 0).
    explicit CGraphicSkinButton(const orvo::P<CSkin>& skin);
    ~CGraphicSkinButton() override;
    static orvo::P<CGraphicSkinButton> create();
    static orvo::P<CGraphicSkinButton> create(const orvo::P<CSkin>& skin);

    void paint(CPaintContext& context) override;
    orvo::P<CGraphicElement> clone() const override;
    // Shares the other button's skin and copies its picture; not the state name.
    void copyFrom(const CGraphicElement* other) override;
    std::int32_t getType() const override { return kTypeStateButton; }
    wxString getTypeName() const override { return "skin-button"; }
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    // Keeps only a button skin; a "skin" of another type leaves none.
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    wxString getText(const wxString& key) override { return m_label; }
    const wxBitmap* getBitmap(const wxString& name) override { return m_picture.get(); }

    // The state to paint in a paint mode: the state name's when set, else in
    // mode 6 "down" (highlighted and pressed), "hover" (highlighted) or
    // "normal", and "normal" in other modes.
    virtual orvo::P<CState> getStateSkin(std::int32_t paintMode) const;
    virtual void setStateName(const wxString& name) { m_stateName = name; }

    void setSkin(const orvo::P<CSkin>& skin) { m_skin = skin; }
    orvo::P<CSkin> getSkin() const { return m_skin; }
    // Keeps a copy of a valid bitmap, none otherwise.
    void setBitmap(const wxBitmap& bitmap);
    const wxString& getLabel() const { return m_label; }
    void setLabel(const wxString& label) { m_label = label; }
    // The skin as the button as animation and text source is the button.
    IAnimationSource* getAnimationSource() { return this; }
    CStatePainter* getStatePainter() const { return m_painter.get(); }

private:
    // Without a state: a frame with the label.
    void paintPlain(CPaintContext& context);

    wxString m_label = "StateButton";
    orvo::P<CSkin> m_skin;
    orvo::P<CStatePainter> m_painter;
    wxString m_stateName;
    std::unique_ptr<wxBitmap> m_picture;
};

class CGraphicElementSkinFactory : public orvo::CObject, public IGraphicElementFactory {
public:
    // "skin-button" in any case gives a new skinned button, else null.
    orvo::P<CGraphicElement> createElement(const wxString& typeName) override;
};

} // namespace graphics::skin
