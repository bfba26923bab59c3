/*
 * Builds, resolves and prints URIs that are held as parallel raw and decoded strings. Text input
 * goes through parse, which cuts it into raw parts; the parts constructor escapes user info, path,
 * query and fragment into the same raw fields, and resolve completes a relative reference from a
 * base. Where the raw path changes, splitPath must run before decodeParts, because file name,
 * name, extension and parent path are cut from the raw path and only then decoded. A null string
 * marks an absent part. toString joins raw parts alone.
 */
#include "orvo/URI.h"

#include "URIText.h"

#include "orvo/Exceptions.h"
#include "orvo/NumberConversion.h"

#include <limits>

namespace orvo {

using uritext::OptionalText;
using uritext::Text;

namespace {

OptionalText textOf(const String& string)
{
    return uritext::toText(string);
}

String stringOf(const Text& text)
{
    return uritext::toString(OptionalText(text));
}

// Threshold 0 makes decode replace every escape, so "a%2fb" becomes "a/b". A null string stays
// null, which keeps the decoded part absent whenever the raw one is.
String decodedOf(const String& raw)
{
    OptionalText text = textOf(raw);
    if (!text) {
        return String(null);
    }
    return stringOf(uritext::decode(*text, 0));
}

bool isPresent(const String& part)
{
    // Only the null string counts as absent; a part that is empty but not null still gets its
    // separator in toString.
    return !part->isNull();
}

// A port text read as decimal digits; throws CParseError.
std::int32_t parsePort(const String& portText)
{
    std::uint32_t value = parseUInt(portText, 10);
    // The limit keeps the cast below from giving a negative port, which could clash with the -1
    // stored for no port: 2147483647 passes, 2147483648 throws.
    if (value > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        throw CParseError("Error parsing integer.");
    }
    return static_cast<std::int32_t>(value);
}

bool beginsWith(const OptionalText& text, char32_t c)
{
    // The empty check must precede front(), which needs at least one character.
    return text && !text->empty() && text->front() == c;
}

} // namespace

CURI::CURI() = default;

CURI::CURI(const String& text)
{
    parse(text);
}

CURI::CURI(const CURI& other) : IBase(other), IURI(other), CObject(other)
{
    assign(other);
}

CURI::CURI(const IURI* other)
{
    assign(other);
}

// Takes unescaped parts, in which "%" is an ordinary character: the path "50%" is stored raw as
// "50%25" and decodes back to "50%". The host goes in without escaping, and the result counts as
// hierarchical with or without a scheme.
CURI::CURI(const String& scheme, const String& path, const String& host, const String& portText,
           const String& userInfo, const String& query, const String& fragment)
{
    m_scheme = scheme;
    m_relative = !isPresent(scheme);
    m_hierarchical = true;

    OptionalText userInfoText = textOf(userInfo);
    if (userInfoText) {
        m_rawUserInfo = stringOf(uritext::escape(*userInfoText, uritext::kUserInfoKeep));
    }
    m_host = host;
    m_portText = portText;
    // A port that parsePort rejects throws out of the constructor here, whereas parseAuthority
    // catches the error and clears the parts.
    m_port = isPresent(portText) ? parsePort(portText) : -1;

    // One present part is enough to create an authority: "u", "h" and "80" give "u@h:80", and a
    // host alone gives "h".
    if (isPresent(m_rawUserInfo) || isPresent(host) || isPresent(portText)) {
        Text authority;
        if (isPresent(m_rawUserInfo)) {
            authority += *textOf(m_rawUserInfo);
            authority += U'@';
        }
        if (isPresent(host)) {
            authority += *textOf(host);
        }
        if (isPresent(portText)) {
            authority += U':';
            authority += *textOf(portText);
        }
        m_rawAuthority = stringOf(authority);
    }

    OptionalText pathText = textOf(path);
    if (pathText) {
        // Without the added slash the path would run into the authority when the parts are joined:
        // host "h" and path "a" would read "//ha" instead of "//h/a".
        if (isPresent(host) && !beginsWith(pathText, U'/')) {
            pathText = U"/" + *pathText;
        }
        // Escaping leaves "." and "/" as they are, so dot segments are still recognised
        // afterwards: "/a b/../c" ends as "/c".
        m_rawPath = stringOf(uritext::removeDotSegments(uritext::escape(*pathText, uritext::kPathKeep)));
    }
    OptionalText queryText = textOf(query);
    if (queryText) {
        m_rawQuery = stringOf(uritext::escape(*queryText, uritext::kQueryKeep));
    }
    OptionalText fragmentText = textOf(fragment);
    if (fragmentText) {
        m_rawFragment = stringOf(uritext::escape(*fragmentText, uritext::kQueryKeep));
    }
    // All raw parts must be set by now. decodeParts comes last because it reads what the two calls
    // before it produce.
    rebuildSchemeSpecificPart();
    splitPath();
    decodeParts();
}

// The reference is copied first because resolve works in place and takes from the base only what
// is missing; a reference that has its own scheme is left as it is.
CURI::CURI(const IURI* base, const IURI* reference)
{
    assign(reference);
    resolve(base);
}

CURI::~CURI() = default;

CURI& CURI::operator=(const CURI& other)
{
    assign(other);
    return *this;
}

void CURI::assign(const IURI* other)
{
    // Another CURI is copied field by field; a different implementation of the interface can only
    // be read through its getters.
    if (const CURI* uri = dynamicCast<CURI>(other)) {
        assign(*uri);
    } else if (other) {
        copyFrom(*other);
    }
}

// Copies the derived strings too instead of running splitPath and decodeParts again, so a new
// field has to be added both here and in copyFrom or it is lost on copying.
void CURI::assign(const CURI& other)
{
    if (this == &other) {
        return;
    }
    m_scheme = other.m_scheme;
    m_rawSchemeSpecificPart = other.m_rawSchemeSpecificPart;
    m_schemeSpecificPart = other.m_schemeSpecificPart;
    m_rawAuthority = other.m_rawAuthority;
    m_authority = other.m_authority;
    m_rawUserInfo = other.m_rawUserInfo;
    m_userInfo = other.m_userInfo;
    m_host = other.m_host;
    m_portText = other.m_portText;
    m_port = other.m_port;
    m_rawPath = other.m_rawPath;
    m_path = other.m_path;
    m_rawFileName = other.m_rawFileName;
    m_fileName = other.m_fileName;
    m_rawName = other.m_rawName;
    m_name = other.m_name;
    m_rawExtension = other.m_rawExtension;
    m_extension = other.m_extension;
    m_rawParentPath = other.m_rawParentPath;
    m_parentPath = other.m_parentPath;
    m_rawQuery = other.m_rawQuery;
    m_query = other.m_query;
    m_rawFragment = other.m_rawFragment;
    m_fragment = other.m_fragment;
    m_relative = other.m_relative;
    m_hierarchical = other.m_hierarchical;
}

// Recomputes nothing, so raw and decoded parts agree with each other only as far as those of the
// source do.
void CURI::copyFrom(const IURI& other)
{
    m_scheme = other.getScheme();
    m_rawSchemeSpecificPart = other.getRawSchemeSpecificPart();
    m_schemeSpecificPart = other.getSchemeSpecificPart();
    m_rawAuthority = other.getRawAuthority();
    m_authority = other.getAuthority();
    m_rawUserInfo = other.getRawUserInfo();
    m_userInfo = other.getUserInfo();
    m_host = other.getHost();
    m_portText = other.getPortText();
    m_port = other.getPort();
    m_rawPath = other.getRawPath();
    m_path = other.getPath();
    m_rawFileName = other.getRawFileName();
    m_fileName = other.getFileName();
    m_rawName = other.getRawName();
    m_name = other.getName();
    m_rawExtension = other.getRawExtension();
    m_extension = other.getExtension();
    m_rawParentPath = other.getRawParentPath();
    m_parentPath = other.getParentPath();
    m_rawQuery = other.getRawQuery();
    m_query = other.getQuery();
    m_rawFragment = other.getRawFragment();
    m_fragment = other.getFragment();
    m_relative = other.isRelative();
    m_hierarchical = other.isHierarchical();
}

// With an empty keep set only unreserved and non-ASCII characters pass, so separators are escaped
// as well: "a/b c" becomes "a%2fb%20c". That suits a single component, not a whole URI.
String CURI::escape(const String& text)
{
    OptionalText source = textOf(text);
    if (!source) {
        return String(null);
    }
    return stringOf(uritext::escape(*source, U""));
}

// Expects a freshly constructed object: a part that the text lacks is mostly left alone rather
// than reset to null.
void CURI::parse(const String& input)
{
    OptionalText given = textOf(input);
    // Threshold 0x80 turns escaped non-ASCII characters into plain ones but keeps ASCII escapes,
    // so an escaped separator such as "%2F" cannot split the text below.
    Text text = given ? uritext::decode(*given, 0x80) : Text();

    // A colon ends a scheme only if no "/", "?" or "#" comes before it: "a:b" has the scheme "a",
    // while "a/b:c" is a relative path.
    std::size_t first = text.find_first_of(U":/?#");
    Text part;
    if (first != Text::npos && text[first] == U':') {
        m_scheme = stringOf(text.substr(0, first));
        part = text.substr(first + 1);
        m_relative = false;
    } else {
        part = text;
        m_relative = true;
    }
    m_rawSchemeSpecificPart = stringOf(part);

    const bool hasSchemeText = !m_relative;
    // A scheme followed by anything but a slash makes the URI opaque. The whole rest becomes the
    // path, with "?" and "#" in it: "mailto:a?b" has the raw path "a?b" and no query.
    if (hasSchemeText && (part.empty() || part.front() != U'/')) {
        m_hierarchical = false;
        if (!part.empty()) {
            m_rawPath = stringOf(part);
        }
    } else {
        m_hierarchical = true;
        std::size_t p = 0;
        bool relativePath = false;
        if (part.compare(0, 2, U"//") == 0) {
            // The search starts behind the two slashes. For "//h:80/p" it stops at index 6, so the
            // authority is "h:80" and the path begins at that slash.
            std::size_t end = part.find_first_of(U"/?#", 2);
            if (end == Text::npos) {
                end = part.size();
            }
            m_rawAuthority = stringOf(part.substr(2, end - 2));
            parseAuthority();
            p = end;
        } else if (!hasSchemeText && (part.empty() || part.front() != U'/')) {
            // Without a scheme the path may begin with any character, so the slash test below must
            // be bypassed.
            relativePath = true;
        }
        if ((p < part.size() && part[p] == U'/') || relativePath) {
            std::size_t end = part.find_first_of(U"?#", p);
            if (end == Text::npos) {
                end = part.size();
            }
            // An empty path stays null rather than becoming an empty string; resolve depends on
            // this to recognise a reference that is only a fragment.
            if (end > p) {
                m_rawPath = stringOf(part.substr(p, end - p));
            }
            p = end;
        }
        if (p < part.size() && part[p] == U'?') {
            // Only "#" ends the query, so later question marks belong to it: "a?b?c#d" has the
            // query "b?c" and the fragment "d".
            std::size_t end = part.find(U'#', p + 1);
            if (end == Text::npos) {
                end = part.size();
            }
            m_rawQuery = stringOf(part.substr(p + 1, end - p - 1));
            p = end;
        }
        if (p < part.size() && part[p] == U'#') {
            m_rawFragment = stringOf(part.substr(p + 1));
        }
    }
    splitPath();
    decodeParts();
}

// Derives user info, host and port from m_rawAuthority alone. It resets them first because resolve
// calls it again after taking over the authority of the base.
void CURI::parseAuthority()
{
    m_rawUserInfo = String(null);
    m_host = String(null);
    m_portText = String(null);
    m_port = -1;
    OptionalText authority = textOf(m_rawAuthority);
    if (!authority) {
        return;
    }
    std::size_t hostStart = 0;
    std::size_t at = authority->find(U'@');
    if (at != Text::npos) {
        m_rawUserInfo = stringOf(authority->substr(0, at));
        hostStart = at + 1;
    }
    // Searching for "]" too keeps the colons of a bracketed address out of the port: in "[::1]"
    // the last match is the bracket, in "[::1]:80" it is the port colon. The hostStart test rules
    // out a colon in the user info, as in "u:p@h".
    std::size_t last = authority->find_last_of(U":]");
    if (last != Text::npos && last >= hostStart && (*authority)[last] == U':') {
        m_host = stringOf(authority->substr(hostStart, last - hostStart));
        m_portText = stringOf(authority->substr(last + 1));
    } else {
        m_host = stringOf(authority->substr(hostStart));
    }
    if (isPresent(m_portText)) {
        try {
            m_port = parsePort(m_portText);
        } catch (const CException&) {
            // An authority whose port cannot be read is kept only as a whole: m_rawAuthority stays
            // set, so toString still prints it, while the single parts become absent.
            m_rawUserInfo = String(null);
            m_host = String(null);
            m_portText = String(null);
            m_port = -1;
        }
    }
}

// Cuts the raw path at its last slash, parent paths keeping that slash. "/a/b.tar.gz" gives the
// file name "b.tar.gz", the extension ".gz" and the parent "/a/".
void CURI::splitPath()
{
    m_rawFileName = String(null);
    m_rawName = String(null);
    m_rawExtension = String(null);
    m_rawParentPath = String(null);
    OptionalText path = textOf(m_rawPath);
    if (!path || path->empty()) {
        return;
    }
    const Text& p = *path;
    if (p.back() != U'/') {
        std::size_t slash = p.rfind(U'/');
        Text fileName = slash == Text::npos ? p : p.substr(slash + 1);
        m_rawFileName = stringOf(fileName);
        // The name of a file includes its extension, so here it equals the file name.
        m_rawName = m_rawFileName;
        std::size_t dot = fileName.rfind(U'.');
        if (dot != Text::npos) {
            m_rawExtension = stringOf(fileName.substr(dot));
        }
        if (slash != Text::npos) {
            m_rawParentPath = stringOf(p.substr(0, slash + 1));
        }
    } else if (p.size() > 1) {
        // The path ends in a slash, so the search starts before it: "/a/b/" yields the name "b"
        // and the parent "/a/", but no file name.
        std::size_t slash = p.rfind(U'/', p.size() - 2);
        if (slash != Text::npos) {
            m_rawName = stringOf(p.substr(slash + 1, p.size() - 2 - slash));
            m_rawParentPath = stringOf(p.substr(0, slash + 1));
        }
    } else {
        // The root is its own parent, so a loop that climbs with getParent must not wait for null
        // there.
        m_rawParentPath = m_rawPath;
    }
}

void CURI::decodeParts()
{
    m_schemeSpecificPart = decodedOf(m_rawSchemeSpecificPart);
    m_authority = decodedOf(m_rawAuthority);
    m_userInfo = decodedOf(m_rawUserInfo);
    OptionalText path = textOf(m_rawPath);
    // Dot segments are removed after decoding, so escaped dots count too: "/a/%2e%2e/b" gives the
    // path "/b" while m_rawPath keeps its text.
    m_path = path ? stringOf(uritext::removeDotSegments(uritext::decode(*path, 0))) : String(null);
    m_fileName = decodedOf(m_rawFileName);
    m_name = decodedOf(m_rawName);
    m_extension = decodedOf(m_rawExtension);
    m_parentPath = decodedOf(m_rawParentPath);
    m_query = decodedOf(m_rawQuery);
    m_fragment = decodedOf(m_rawFragment);
}

// Includes the fragment, just as parse stores everything behind the scheme colon.
void CURI::rebuildSchemeSpecificPart()
{
    Text part;
    if (isPresent(m_rawAuthority)) {
        part += U"//";
        part += *textOf(m_rawAuthority);
    }
    if (isPresent(m_rawPath)) {
        part += *textOf(m_rawPath);
    }
    if (isPresent(m_rawQuery)) {
        part += U'?';
        part += *textOf(m_rawQuery);
    }
    if (isPresent(m_rawFragment)) {
        part += U'#';
        part += *textOf(m_rawFragment);
    }
    m_rawSchemeSpecificPart = stringOf(part);
}

// Uses the raw authority rather than host and port, so an authority that parseAuthority could not
// split is still printed. An opaque URI needs no special case because its rest lies in m_rawPath.
String CURI::toString() const
{
    Text text;
    if (isPresent(m_scheme)) {
        text += *textOf(m_scheme);
        text += U':';
    }
    if (isPresent(m_rawAuthority)) {
        text += U"//";
        text += *textOf(m_rawAuthority);
    }
    if (isPresent(m_rawPath)) {
        text += *textOf(m_rawPath);
    }
    if (isPresent(m_rawQuery)) {
        text += U'?';
        text += *textOf(m_rawQuery);
    }
    if (isPresent(m_rawFragment)) {
        text += U'#';
        text += *textOf(m_rawFragment);
    }
    return stringOf(text);
}

P<IURI> CURI::clone() const
{
    return P<IURI>(new CURI(*this), takeOver);
}

bool CURI::isEmpty() const
{
    return !isPresent(m_scheme) && !isPresent(m_rawUserInfo) && !isPresent(m_host) &&
           !isPresent(m_portText) && !isPresent(m_rawQuery) && !isPresent(m_rawFragment) &&
           (!isPresent(m_rawPath) || m_rawPath->isEmpty());
}

bool CURI::isRelative() const
{
    return m_relative;
}

bool CURI::isHierarchical() const
{
    return m_hierarchical;
}

bool CURI::isDirectory() const
{
    // Tests the normalised path, so "/a/." counts as a directory: its path has become "/a/".
    return isPresent(m_path) && m_path->endsWith("/");
}

bool CURI::hasScheme() const
{
    return isPresent(m_scheme);
}

bool CURI::hasScheme(const String& scheme) const
{
    return isPresent(m_scheme) && uritext::equalsNoCase(m_scheme, scheme);
}

String CURI::getScheme() const
{
    return m_scheme;
}

String CURI::getSchemeSpecificPart() const
{
    return m_schemeSpecificPart;
}

String CURI::getRawSchemeSpecificPart() const
{
    return m_rawSchemeSpecificPart;
}

bool CURI::hasAuthority() const
{
    return isPresent(m_rawAuthority);
}

String CURI::getAuthority() const
{
    return m_authority;
}

String CURI::getRawAuthority() const
{
    return m_rawAuthority;
}

bool CURI::hasUserInfo() const
{
    return isPresent(m_rawUserInfo);
}

String CURI::getUserInfo() const
{
    return m_userInfo;
}

String CURI::getRawUserInfo() const
{
    return m_rawUserInfo;
}

bool CURI::hasHost() const
{
    return isPresent(m_host);
}

String CURI::getHost() const
{
    return m_host;
}

bool CURI::hasPort() const
{
    // Looks at the text, not the number, because m_port holds -1 when there is no port.
    return isPresent(m_portText);
}

String CURI::getPortText() const
{
    return m_portText;
}

std::int32_t CURI::getPort() const
{
    return m_port;
}

bool CURI::hasPath() const
{
    return isPresent(m_rawPath);
}

String CURI::getPath() const
{
    return m_path;
}

String CURI::getRawPath() const
{
    return m_rawPath;
}

bool CURI::hasFileName() const
{
    return isPresent(m_rawFileName);
}

String CURI::getFileName() const
{
    return m_fileName;
}

String CURI::getRawFileName() const
{
    return m_rawFileName;
}

bool CURI::hasName() const
{
    // Also true for a directory such as "/a/b/", which has the name "b" but no file name.
    return isPresent(m_rawName);
}

String CURI::getName() const
{
    return m_name;
}

String CURI::getRawName() const
{
    return m_rawName;
}

bool CURI::hasExtension(const String& extension) const
{
    if (!isPresent(m_extension)) {
        // Without an extension only an empty argument matches. Otherwise the argument needs its
        // leading dot, as in ".txt", since splitPath keeps the dot.
        return extension->isEmpty();
    }
    return uritext::equalsNoCase(m_extension, extension);
}

bool CURI::hasExtension() const
{
    return isPresent(m_rawExtension);
}

String CURI::getExtension() const
{
    return m_extension;
}

String CURI::getRawExtension() const
{
    return m_rawExtension;
}

bool CURI::hasParentPath() const
{
    return isPresent(m_rawParentPath);
}

String CURI::getParentPath() const
{
    return m_parentPath;
}

String CURI::getRawParentPath() const
{
    return m_rawParentPath;
}

P<IURI> CURI::getParent() const
{
    if (!isPresent(m_rawParentPath)) {
        return nullptr;
    }
    // Passes decoded parts because the constructor escapes them again; a raw "%20" would turn into
    // "%2520". Query and fragment are dropped.
    return createURIFromParts(m_scheme, m_parentPath, m_host, m_portText, m_userInfo, String(null),
                              String(null));
}

bool CURI::hasQuery() const
{
    return isPresent(m_rawQuery);
}

String CURI::getQuery() const
{
    return m_query;
}

String CURI::getRawQuery() const
{
    return m_rawQuery;
}

// Returns the value of the first parameter with the given name, ignoring case, or null if there is
// none. In "a=1&B=2" the name "b" fails at 0, matches at 4 and gives "2".
String CURI::getQueryParameter(const String& name) const
{
    OptionalText query = textOf(m_query);
    OptionalText wanted = textOf(name);
    if (!query || !wanted) {
        return String(null);
    }
    // Names are compared in lower-case copies, but values are cut from the query itself to keep
    // their case. Both use the same positions, so lower-casing must not change the length.
    const Text lowerQuery = *textOf(m_query.toLowerCase());
    const Text lowerName = *textOf(name.toLowerCase());
    std::size_t start = 0;
    while (true) {
        // The "=" must directly follow the name, so "a" does not match "ab=1", and a name without
        // a value is passed over. After a trailing "&" start equals the size, which compare still
        // accepts.
        if (lowerQuery.compare(start, lowerName.size(), lowerName) == 0 &&
            start + lowerName.size() < query->size() && (*query)[start + lowerName.size()] == U'=') {
            std::size_t valueStart = start + lowerName.size() + 1;
            std::size_t end = query->find(U'&', valueStart);
            if (end == Text::npos) {
                end = query->size();
            }
            return stringOf(uritext::decode(query->substr(valueStart, end - valueStart), 0));
        }
        std::size_t next = query->find(U'&', start);
        if (next == Text::npos) {
            return String(null);
        }
        start = next + 1;
    }
}

bool CURI::hasFragment() const
{
    return isPresent(m_rawFragment);
}

String CURI::getFragment() const
{
    return m_fragment;
}

String CURI::getRawFragment() const
{
    return m_rawFragment;
}

// Completes this URI in place. A reference with its own authority takes only the scheme; otherwise
// the authority comes from the base, and so does the directory unless the path starts with a
// slash.
void CURI::resolve(const IURI* base)
{
    if (!m_relative || !base) {
        return;
    }
    if (!isPresent(m_scheme) && !isPresent(m_rawAuthority) && !isPresent(m_rawPath) &&
        !isPresent(m_rawQuery)) {
        // Both fragment strings are saved because assign overwrites every field; the fragment of
        // the base never survives, even if this one is absent.
        String rawFragment = m_rawFragment;
        String fragment = m_fragment;
        assign(base);
        m_rawFragment = rawFragment;
        m_fragment = fragment;
    } else {
        if (base->hasScheme()) {
            m_scheme = base->getScheme();
        }
        if (!isPresent(m_rawAuthority)) {
            if (base->hasAuthority()) {
                m_rawAuthority = base->getRawAuthority();
            }
            OptionalText path = textOf(m_rawPath);
            if (!beginsWith(path, U'/')) {
                OptionalText basePath = textOf(base->getRawPath());
                Text merged;
                if (basePath) {
                    // The last segment of the base path is replaced: base "/a/b/d" with "../c"
                    // merges to "/a/b/../c" and ends as "/a/c". A base path without a slash
                    // contributes nothing.
                    std::size_t slash = basePath->rfind(U'/');
                    if (slash != Text::npos) {
                        merged = basePath->substr(0, slash + 1);
                    }
                    if (path) {
                        merged += *path;
                    }
                    m_rawPath = stringOf(uritext::removeDotSegments(merged));
                } else if (path) {
                    m_rawPath = stringOf(uritext::removeDotSegments(*path));
                }
                // The path has changed, so its pieces must be cut again before decodeParts reads
                // them.
                splitPath();
            }
            rebuildSchemeSpecificPart();
            // Refills user info, host and port from the authority, which may now be that of the
            // base.
            parseAuthority();
            decodeParts();
        }
    }
    // A base without a scheme leaves the result relative, so it can be resolved again against
    // another base.
    m_relative = !isPresent(m_scheme);
}

String CURI::toASCIIString() const
{
    // Existing escapes stay as they are and "é" becomes "%c3%a9", which parse turns back into "é".
    return stringOf(uritext::escapeNonASCII(*textOf(toString())));
}

String CURI::toFileURIString() const
{
    String path = uriToPath(this, false);
    if (path.startsWith("/")) {
        return String("file://") + path;
    }
    return String("file:///") + path;
}

P<IURI> createURICopy(const IURI* uri)
{
    return P<IURI>(new CURI(uri), takeOver);
}

P<IURI> createURIFromParts(const String& scheme, const String& path, const String& host,
                           const String& portText, const String& userInfo, const String& query,
                           const String& fragment)
{
    return P<IURI>(new CURI(scheme, path, host, portText, userInfo, query, fragment), takeOver);
}

} // namespace orvo
