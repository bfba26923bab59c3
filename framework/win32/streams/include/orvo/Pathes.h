#pragma once

// The paths service: file URIs and the platform's file paths, one into the
// other. On this platform paths are POSIX paths: "file:///home/u/a.txt" is
// "/home/u/a.txt", a folder URI gives a path ending with "/". A file URI
// with a host other than "" or "localhost" is refused.

#include "orvo/IURI.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

namespace orvo {

class IPathes : public virtual IBase {
public:
    // The path of a file URI (scheme "file" or none). Any other URI gives its
    // text when otherURIText is set, else the empty text; so does a URI
    // without parts. Throws CURITypeNotSupportedError for a file URI on a
    // foreign host or with a zero character in its path.
    virtual String uriToPath(const IURI* uri, bool otherURIText) = 0;
    // An absolute path gives a "file" URI with an empty host; any other path
    // a URI without scheme (a relative reference). The parts are escaped.
    virtual P<IURI> pathToURI(const String& path) = 0;
    // True when the URI names a file that can be opened; false for folders,
    // missing files and URIs that are not file URIs.
    virtual bool exists(const IURI* uri) = 0;
};

// The process's paths service, made on first use. Making it also installs
// it as the conversion behind orvo::uriToPath (orvo/IURI.h).
const P<IPathes>& getPathes();

// The URI of a path, through the paths service. Like orvo::uriToPath this
// never makes the system facade, so any thread may convert names.
P<IURI> pathToURI(const String& path);
// The same, naming the paths service directly.
P<IURI> pathesPathToURI(const String& path);

} // namespace orvo
