#pragma once

// The URI interface: a URI parsed into its parts, each part that may hold
// escapes both raw (percent-escaped) and decoded. Absent parts are null
// Strings, never empty ones. The one implementation is CURI (orvo/URI.h).
//
// Every operation but clone has a body that answers as a URI without parts,
// so that an object that only has a text form (toString) and a copy (clone)
// can stand in for a URI where no part is asked for.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <atomic>
#include <cstdint>

namespace orvo {

class IURI : public virtual IBase {
public:
    // An independent copy.
    virtual P<IURI> clone() const = 0;

    // No scheme, user info, host, port, query or fragment, and the path null
    // or empty.
    virtual bool isEmpty() const { return true; }
    // The URI had no scheme when it was made.
    virtual bool isRelative() const { return true; }
    // False only for an opaque URI (a scheme followed by text not beginning
    // with "/").
    virtual bool isHierarchical() const { return true; }
    // The decoded path ends with "/".
    virtual bool isDirectory() const { return false; }

    virtual bool hasScheme() const { return false; }
    // The scheme equals the name ignoring case.
    virtual bool hasScheme(const String&) const { return false; }
    virtual String getScheme() const { return String(null); }
    virtual String getSchemeSpecificPart() const { return String(null); }
    virtual String getRawSchemeSpecificPart() const { return String(null); }
    virtual bool hasAuthority() const { return false; }
    virtual String getAuthority() const { return String(null); }
    virtual String getRawAuthority() const { return String(null); }
    virtual bool hasUserInfo() const { return false; }
    virtual String getUserInfo() const { return String(null); }
    virtual String getRawUserInfo() const { return String(null); }
    // The host as written (not decoded).
    virtual bool hasHost() const { return false; }
    virtual String getHost() const { return String(null); }
    virtual bool hasPort() const { return false; }
    virtual String getPortText() const { return String(null); }
    // -1 when there is no port.
    virtual std::int32_t getPort() const { return -1; }
    // The decoded path has its dot segments removed; the raw one is as written.
    virtual bool hasPath() const { return false; }
    virtual String getPath() const { return String(null); }
    virtual String getRawPath() const { return String(null); }
    // The last segment of a path that does not end with "/".
    virtual bool hasFileName() const { return false; }
    virtual String getFileName() const { return String(null); }
    virtual String getRawFileName() const { return String(null); }
    // The file name, or the last folder name without its "/".
    virtual bool hasName() const { return false; }
    virtual String getName() const { return String(null); }
    virtual String getRawName() const { return String(null); }
    // Without an extension: true for an empty (or null) text; with one: the
    // text (with its ".") equals the extension ignoring case.
    virtual bool hasExtension(const String& extension) const { return extension->isEmpty(); }
    virtual bool hasExtension() const { return false; }
    // The file name from its last "." on, the "." included.
    virtual String getExtension() const { return String(null); }
    virtual String getRawExtension() const { return String(null); }
    // The path up to and including the "/" before the last segment.
    virtual bool hasParentPath() const { return false; }
    virtual String getParentPath() const { return String(null); }
    virtual String getRawParentPath() const { return String(null); }
    // A new URI of the scheme, authority and parent path, without query and
    // fragment; null without a parent path.
    virtual P<IURI> getParent() const { return nullptr; }
    virtual bool hasQuery() const { return false; }
    virtual String getQuery() const { return String(null); }
    virtual String getRawQuery() const { return String(null); }
    // The decoded value of the first "name=value" of the query whose name
    // equals the given one ignoring case; null when there is none.
    virtual String getQueryParameter(const String&) const { return String(null); }
    virtual bool hasFragment() const { return false; }
    virtual String getFragment() const { return String(null); }
    virtual String getRawFragment() const { return String(null); }
    // Resolves this URI, when relative, in place against the base.
    virtual void resolve(const IURI*) {}
    // The text with every non-ASCII character as the escapes of its UTF-8
    // bytes (lower-case hexadecimal digits).
    virtual String toASCIIString() const { return toString(); }
    // "file://" and the file's path (uriToPath without the flag), with a "/"
    // between them when the path does not begin with one; not escaped.
    virtual String toFileURIString() const { return String("file:///"); }
};

// Turns a URI into the path of the file it names (a file URI) or its text
// form (any other URI); installed by the platform services.
using URIToPathFunction = String (*)(const IURI* uri, bool nativeSeparators);

namespace detail {
inline std::atomic<URIToPathFunction> uriToPathFunction{nullptr};
} // namespace detail

// Installs the conversion (null restores the default); returns the old one.
inline URIToPathFunction setURIToPathFunction(URIToPathFunction function) noexcept
{
    return detail::uriToPathFunction.exchange(function, std::memory_order_acq_rel);
}

// The URI's path by the installed conversion; without one, its text form.
inline String uriToPath(const IURI* uri, bool nativeSeparators)
{
    URIToPathFunction function = detail::uriToPathFunction.load(std::memory_order_acquire);
    if (function) {
        return function(uri, nativeSeparators);
    }
    return uri->toString();
}

} // namespace orvo
