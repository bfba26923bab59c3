#pragma once

// The disc file system's errors: a failure of the disc file system, and one
// of encoding an infile of the disc project, which names that infile.

#include "orvo/Exceptions.h"

namespace yrk::filesystem {

class CError : public orvo::CError {
public:
    // A null type reads "Error".
    explicit CError(const orvo::String& text, const orvo::String& type = orvo::String(orvo::null));
    orvo::P<orvo::CException> clone() const override;
};

class CEncodeError : public CError {
public:
    CEncodeError(const orvo::String& text, const orvo::String& infileId,
                 const orvo::String& type = orvo::String(orvo::null));
    orvo::P<orvo::CException> clone() const override;
    // The id of the infile whose encoding failed.
    orvo::String getInfileId() const { return m_infileId; }

private:
    orvo::String m_infileId;
};

} // namespace yrk::filesystem
