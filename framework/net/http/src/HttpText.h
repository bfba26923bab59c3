#pragma once

// Text helpers of the HTTP classes: Latin-1 bytes, the checks that keep
// outside text out of the request's syntax, URIs without credentials, and
// the errors that name a URI.

#include "orvo/Exceptions.h"
#include "orvo/IURI.h"
#include "orvo/String.h"

#include <cstdint>
#include <string>

namespace orvo::net {

// One byte per character; characters above U+00FF become '?'.
std::string latin1Of(const String& text);
// No space, no control, nothing outside ASCII.
bool isPlainTarget(const String& target);
// No control but tab, nothing outside Latin-1.
bool isPlainHeaderValue(const String& value);
// The same characters.
bool sameText(const String& a, const String& b);
// A decimal length of at most 18 digits between spaces or tabs; -1 for any
// other text and for null.
std::int64_t parseContentLength(const String& text);

// The URI without user info and fragment (its raw parts otherwise).
P<IURI> withoutCredentials(const IURI* uri);
// CURIError with the text under the key, "%URI%" replaced by the printable
// text of the URI without credentials; the error keeps that URI.
CURIError uriError(const char* key, const char* defaultText, const IURI* uri);
// "The address %URI% cannot be requested."
CURIError illegalURIError(const IURI* uri);
// CParseError "The response received from the HTTP server does not have the
// expected format."
CParseError illegalResponseError();

} // namespace orvo::net
