#pragma once

// CURI, the value class of URIs: parsed once when made, every getter then
// only hands out a stored String. Escapes are written with lower-case
// hexadecimal digits and read in either case. Not synchronised: a URI that
// is being resolved or assigned must not be read by another thread.

#include "orvo/IURI.h"

#include <cstdint>

namespace orvo {

class CURI : public CObject, public virtual IURI {
public:
    // Every part null, port -1, relative and hierarchical.
    CURI();
    // Parses a URI text; never throws. A port that is not a number leaves
    // the URI without user info, host and port, the raw authority as written.
    explicit CURI(const String& text);
    CURI(const CURI& other);
    // The other URI must not be null.
    explicit CURI(const IURI* other);
    // Builds a URI from decoded parts (any may be null), escaping each with
    // its keep set. Throws CParseError when the port text is not all
    // decimal digits.
    CURI(const String& scheme, const String& path, const String& host, const String& portText,
         const String& userInfo, const String& query, const String& fragment);
    // The reference resolved against the base.
    CURI(const IURI* base, const IURI* reference);
    ~CURI() override;

    CURI& operator=(const CURI& other);
    void assign(const IURI* other);
    void assign(const CURI& other);

    // The text percent-escaped; only letters, digits and -_.!~*'() stay,
    // and characters from U+0080 on.
    static String escape(const String& text);

    // Scheme and ":", "//" and the raw authority, the raw path, "?" and the
    // raw query, "#" and the raw fragment; absent parts give nothing.
    String toString() const override;

    P<IURI> clone() const override;
    bool isEmpty() const override;
    bool isRelative() const override;
    bool isHierarchical() const override;
    bool isDirectory() const override;
    bool hasScheme() const override;
    bool hasScheme(const String& scheme) const override;
    String getScheme() const override;
    String getSchemeSpecificPart() const override;
    String getRawSchemeSpecificPart() const override;
    bool hasAuthority() const override;
    String getAuthority() const override;
    String getRawAuthority() const override;
    bool hasUserInfo() const override;
    String getUserInfo() const override;
    String getRawUserInfo() const override;
    bool hasHost() const override;
    String getHost() const override;
    bool hasPort() const override;
    String getPortText() const override;
    std::int32_t getPort() const override;
    bool hasPath() const override;
    String getPath() const override;
    String getRawPath() const override;
    bool hasFileName() const override;
    String getFileName() const override;
    String getRawFileName() const override;
    bool hasName() const override;
    String getName() const override;
    String getRawName() const override;
    bool hasExtension(const String& extension) const override;
    bool hasExtension() const override;
    String getExtension() const override;
    String getRawExtension() const override;
    bool hasParentPath() const override;
    String getParentPath() const override;
    String getRawParentPath() const override;
    P<IURI> getParent() const override;
    bool hasQuery() const override;
    String getQuery() const override;
    String getRawQuery() const override;
    String getQueryParameter(const String& name) const override;
    bool hasFragment() const override;
    String getFragment() const override;
    String getRawFragment() const override;
    void resolve(const IURI* base) override;
    String toASCIIString() const override;
    String toFileURIString() const override;

private:
    void copyFrom(const IURI& other);
    void parse(const String& text);
    void parseAuthority();
    void splitPath();
    void decodeParts();
    void rebuildSchemeSpecificPart();

    String m_scheme{null};
    String m_rawSchemeSpecificPart{null};
    String m_schemeSpecificPart{null};
    String m_rawAuthority{null};
    String m_authority{null};
    String m_rawUserInfo{null};
    String m_userInfo{null};
    String m_host{null};
    String m_portText{null};
    std::int32_t m_port = -1;
    String m_rawPath{null};
    String m_path{null};
    String m_rawFileName{null};
    String m_fileName{null};
    String m_rawName{null};
    String m_name{null};
    String m_rawExtension{null};
    String m_extension{null};
    String m_rawParentPath{null};
    String m_parentPath{null};
    String m_rawQuery{null};
    String m_query{null};
    String m_rawFragment{null};
    String m_fragment{null};
    bool m_relative = true;
    bool m_hierarchical = true;
};

// A new copy of the URI (not null).
P<IURI> createURICopy(const IURI* uri);
// A new URI from decoded parts, as the parts constructor of CURI.
P<IURI> createURIFromParts(const String& scheme, const String& path, const String& host,
                           const String& portText, const String& userInfo, const String& query,
                           const String& fragment);

} // namespace orvo
