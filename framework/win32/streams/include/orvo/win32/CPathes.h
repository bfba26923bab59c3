#pragma once

// The paths service over POSIX paths. Drive letters, UNC names and long-path
// prefixes do not exist here: a path is the URI's decoded path as it is, of
// any length the system accepts. Stateless; callable from any thread.

#include "orvo/Pathes.h"

namespace orvo::win32 {

class CPathes : public CObject, public virtual IPathes {
public:
    String uriToPath(const IURI* uri, bool otherURIText) override;
    P<IURI> pathToURI(const String& path) override;
    // Opens the file without access rights and closes it again.
    bool exists(const IURI* uri) override;
};

} // namespace orvo::win32
