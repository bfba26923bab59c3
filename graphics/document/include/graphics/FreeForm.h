#pragma once

// Free forms: named outlines that free-form shapes fill. An outline is a
// graphic document whose point elements, in document order, are the path's
// vertices; construction centres it on the origin. The registry hands out
// fresh copies of the four built-in outlines by name.

#include "graphics/GraphicContainer.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/string.h>

#include <vector>

class wxXmlNode;

namespace graphics {

class IResourceInputStore;
class IResourceOutputStore;

class CFreeForm : public orvo::CObject {
public:
    // Keeps the outline and moves its elements so that its bounding box is
    // centred on the origin.
    CFreeForm(const wxString& name, const orvo::P<CGraphicDocument>& outline);
    ~CFreeForm() override;

    virtual wxString getDisplayName() const = 0;
    virtual orvo::P<CGraphicDocument> getDocument() const { return m_outline; }
    // A fresh instance of the kind with its built-in outline.
    virtual orvo::P<CFreeForm> clone() const = 0;
    wxString getName() const { return m_name; }

    // Attribute "name" and the child "graphic-document" with the outline.
    void writeXml(wxXmlNode* node, IResourceOutputStore* store);
    // The name when present; the outline from a "graphic-document" child
    // (any case), not centred again.
    void readXml(wxXmlNode* node, IResourceInputStore* store);

protected:
    // A new document with one point element per vertex.
    static orvo::P<CGraphicDocument> outlineOf(const std::vector<CDoublePoint>& vertices);

private:
    wxString m_name;
    orvo::P<CGraphicDocument> m_outline;
};

class CFreeFormStar : public CFreeForm {
public:
    CFreeFormStar();
    static orvo::P<CFreeForm> create();
    static orvo::P<CGraphicDocument> createOutline();
    wxString getDisplayName() const override;
    orvo::P<CFreeForm> clone() const override { return create(); }
};

class CFreeFormTrapeze : public CFreeForm {
public:
    CFreeFormTrapeze();
    static orvo::P<CFreeForm> create();
    static orvo::P<CGraphicDocument> createOutline();
    wxString getDisplayName() const override;
    orvo::P<CFreeForm> clone() const override { return create(); }
};

class CFreeFormTriangle : public CFreeForm {
public:
    CFreeFormTriangle();
    static orvo::P<CFreeForm> create();
    static orvo::P<CGraphicDocument> createOutline();
    wxString getDisplayName() const override;
    orvo::P<CFreeForm> clone() const override { return create(); }
};

class CFreeFormParallelogram : public CFreeForm {
public:
    CFreeFormParallelogram();
    static orvo::P<CFreeForm> create();
    static orvo::P<CGraphicDocument> createOutline();
    wxString getDisplayName() const override;
    orvo::P<CFreeForm> clone() const override { return create(); }
};

class CFreeFormManager : public orvo::CObject {
public:
    CFreeFormManager();
    ~CFreeFormManager() override;

    // Created on first use (under the framework's global lock), released at
    // exit.
    static const orvo::P<CFreeFormManager>& getInstance();

    // The registered free form of exactly that name (case matters), or null.
    orvo::P<CFreeForm> find(const wxString& name) const;
    // A fresh copy of it, or null.
    orvo::P<CFreeForm> get(const wxString& name) const;
    const std::vector<orvo::P<CFreeForm>>& getFreeForms() const { return m_freeForms; }

private:
    std::vector<orvo::P<CFreeForm>> m_freeForms;
};

} // namespace graphics
