#pragma once

// A plain file dialog filter: a description and its wildcard patterns.

#include "orvo/Array.h"
#include "orvo/gui/Dialogs.h"

namespace orvo::gui {

class CFileDialogFilter : public CObject, public virtual IFileDialogFilter {
public:
    // The patterns are string objects; the array is copied.
    CFileDialogFilter(const String& description, const IArray* patterns)
        : m_description(description), m_patterns(createArray())
    {
        if (patterns) {
            m_patterns->appendArray(patterns);
        }
    }

    String getDescription() override { return m_description; }
    P<IConstEnum> getPatterns() override { return m_patterns->getConstEnum(); }

private:
    String m_description;
    P<IArray> m_patterns;
};

} // namespace orvo::gui
