#pragma once

// URIs as text that is safe to send, keep or show: without user info and
// fragment, and without controls.

#include "orvo/IURI.h"
#include "orvo/String.h"

namespace orvo::net {

// "scheme://host:port/path?query" from the URI's raw parts, each only when
// the URI has it ("dns:nas01" for a URI without host); never the user info
// or the fragment, the query only when asked for.
String uriTextWithoutCredentials(const IURI* uri, bool withQuery);
// The text with every control and every character outside ASCII as '?'.
String printableText(const String& text);

} // namespace orvo::net
