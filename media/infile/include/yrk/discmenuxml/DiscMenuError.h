#pragma once

// The error of the disc-menu XML. The infile model raises it too, for an
// unexpected child of "infile", for texts that do not parse and for texts
// nested too deeply to read.

#include "orvo/Exceptions.h"

namespace yrk::discmenuxml {

class CDiscMenuError : public orvo::CError {
public:
    // A null type gives the framework error's default type.
    explicit CDiscMenuError(const orvo::String& text, const orvo::String& type = orvo::String(orvo::null));
    orvo::P<orvo::CException> clone() const override;
};

} // namespace yrk::discmenuxml
