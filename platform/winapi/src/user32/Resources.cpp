// Module resources: a registry per module handle and the resource script.

#include "user32/Resources.h"

#include "base/Text.h"

#include "winapi/kernel32.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

namespace winapi::detail {
namespace {

// Keeps resource bytes and menu templates in one process-wide registry, sorted by module, type and
// name, and fills it from direct calls or from a text script. A script passes through tokenize and
// Parser into a pending list, which is registered once the whole text has proved good. Lookups
// normalize their arguments the same way as registrations do, so ids and names meet in one key. A
// found resource's handle is the address of its Entry, and the loading calls check it against the
// set of known entries before they read through it. The registry's mutex guards all of its
// containers.
struct Entry {
    std::vector<BYTE> bytes;
};

// The strings are compared exactly, so both must come from keyOf and the module from moduleOf.
// Otherwise equal names would land in different slots.
struct Key {
    HMODULE module;
    std::u16string type;
    std::u16string name;
    bool operator<(const Key& o) const
    {
        return std::tie(module, type, name) < std::tie(o.module, o.type, o.name);
    }
};

struct Registry {
    std::mutex mutex;
    // Entries are never freed: handles and bytes handed out stay valid.
    std::map<Key, std::unique_ptr<Entry>> entries;
    // Addresses of the entries made so far, replaced ones included. It lets a handle from a caller
    // be tested without touching the memory it points to.
    std::set<const Entry*> known;
    // Owns entries whose key has since been given new data, so an older handle goes on reading its
    // old bytes.
    std::vector<std::unique_ptr<Entry>> replaced;
    // Menus are shared instead of kept forever: a replaced template lives until its last holder
    // lets go.
    std::map<Key, std::shared_ptr<const std::vector<MenuTemplateItem>>> menus;
};

Registry& registry()
{
    // Allocated once and never deleted, so it can still be used while other static objects are
    // being destroyed at exit.
    static Registry* r = new Registry;
    return *r;
}

// Changes ASCII letters only: u'a' is 97 and becomes 65, u'A'. Other characters, accented letters
// among them, stay as they are and so remain case-sensitive.
char16_t upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// "#101", MAKEINTRESOURCEW(101) and names in one form: "#101", or the name
// in upper case.
std::u16string keyOf(LPCWSTR name)
{
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    // A value this small is an id packed into the pointer, not an address, so it must be caught
    // before the loop reads through it. Null would become "#0", which is why callers reject it
    // first.
    if (value < 0x10000)
        return u"#" + toUtf16(std::to_string(value));
    std::u16string text;
    for (const char16_t* p = name; *p; ++p)
        text.push_back(upper(*p));
    return text;
}

// Null stands for the program's own module. Resolving it here lets a resource added with null be
// found with the explicit handle, and the other way round.
HMODULE moduleOf(HMODULE module)
{
    return module ? module : GetModuleHandleW(nullptr);
}

// The script's tokens with their lines.
struct Token {
    enum class Kind { Word, String, Open, Close, Comma, End } kind;
    std::string text;
    int line;
};

// Splits the script into tokens. On success the list always ends with an End token, which Parser
// relies on; on failure the tokens read so far are left in the list.
bool tokenize(std::string_view script, std::vector<Token>& tokens, std::string* error)
{
    int line = 1;
    std::size_t i = 0;
    // Returns false so that a caller can report and leave in one statement. `error` may be null
    // when nobody wants the text.
    auto fail = [&](const std::string& what) {
        if (error)
            *error = "line " + std::to_string(line) + ": " + what;
        return false;
    };
    while (i < script.size()) {
        const char c = script[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '/') {
            // Stops in front of the newline, so the main loop still counts that line.
            while (i < script.size() && script[i] != '\n')
                ++i;
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? Token::Kind::Open : Token::Kind::Close, std::string(1, c), line});
            ++i;
        } else if (c == ',') {
            tokens.push_back({Token::Kind::Comma, ",", line});
            ++i;
        } else if (c == '"') {
            std::string text;
            ++i;
            bool closed = false;
            while (i < script.size()) {
                const char d = script[i++];
                if (d == '\n')
                    return fail("a string runs past the end of its line");
                if (d == '"') {
                    // Looks one character ahead to tell a doubled quote from the closing one:
                    // "a""b" yields a"b.
                    if (i < script.size() && script[i] == '"') { // "" is a quote
                        text.push_back('"');
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                if (d == '\\' && i < script.size()) {
                    const char e = script[i++];
                    // Only \t and \n have a special meaning; any other character after a backslash
                    // stands for itself, so a literal backslash has to be doubled.
                    text.push_back(e == 't' ? '\t' : e == 'n' ? '\n' : e);
                    continue;
                }
                text.push_back(d);
            }
            if (!closed)
                return fail("a string is not closed");
            // Quoted text keeps its own kind, so a string that reads MENUITEM or BEGIN is never
            // taken for a keyword.
            tokens.push_back({Token::Kind::String, text, line});
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-') {
            std::string word;
            while (i < script.size() && (std::isalnum(static_cast<unsigned char>(script[i])) ||
                                         script[i] == '_' || script[i] == '.' || script[i] == '-'))
                word.push_back(script[i++]);
            // BEGIN and END become the same kinds as the braces, so the parser has one form to
            // handle. They are recognized in upper case only.
            if (word == "BEGIN")
                tokens.push_back({Token::Kind::Open, word, line});
            else if (word == "END")
                tokens.push_back({Token::Kind::Close, word, line});
            else
                tokens.push_back({Token::Kind::Word, word, line});
        } else {
            return fail(std::string("unexpected character '") + c + "'");
        }
    }
    tokens.push_back({Token::Kind::End, "", line});
    return true;
}

std::u16string widen(const std::string& utf8)
{
    return toUtf16(utf8);
}

bool isNumber(const std::string& s)
{
    // Five digits are enough for 65535 and keep std::stoul far from overflow. The range check
    // below then turns down values such as 70000.
    if (s.empty() || s.size() > 5)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return std::stoul(s) <= 0xFFFF;
}

// Reads the token list from front to back, one token ahead. It keeps references to the list and
// the error text, so both must outlive it, and the list must not change or be empty.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, std::string* error) : m_tokens(tokens), m_error(error) {}

    // Names the line of the token that comes next, not of the one last taken.
    bool fail(const std::string& what)
    {
        if (m_error)
            *m_error = "line " + std::to_string(peek().line) + ": " + what;
        return false;
    }
    const Token& peek() const { return m_tokens[m_at]; }
    // Never moves past the last token, so reading on at the end keeps returning End and the index
    // stays in range.
    const Token& next() { return m_tokens[m_at < m_tokens.size() - 1 ? m_at++ : m_at]; }
    bool atEnd() const { return peek().kind == Token::Kind::End; }

    // A name: a number (an id), a bare word or a quoted string.
    bool name(std::u16string& out)
    {
        const Token& t = peek();
        if (t.kind != Token::Kind::Word && t.kind != Token::Kind::String)
            return fail("a resource name or id is missing");
        next();
        // Converting to a number and back drops leading zeros: 007 becomes "#7", the key of id 7.
        // A quoted "7" is a name and gets the key "7".
        if (t.kind == Token::Kind::Word && isNumber(t.text))
            out = u"#" + widen(std::to_string(std::stoul(t.text)));
        else
            out = keyOf(widen(t.text).c_str());
        return true;
    }

    // Parses one braced block into `items` and calls itself for each POPUP. On false, `items` may
    // be partly filled and the caller should drop it.
    bool menuItems(std::vector<MenuTemplateItem>& items, int depth)
    {
        // Bounds the recursion, and with it the stack a script can use. The outermost block has
        // depth 0, so 17 nested blocks pass and the next one fails.
        if (depth > 16)
            return fail("menus nest too deeply");
        if (peek().kind != Token::Kind::Open)
            return fail("\"{\" or BEGIN expected");
        next();
        while (peek().kind != Token::Kind::Close) {
            const Token& t = next();
            if (t.kind == Token::Kind::End)
                return fail("the menu is not closed");
            if (t.kind != Token::Kind::Word || (t.text != "MENUITEM" && t.text != "POPUP"))
                return fail("MENUITEM or POPUP expected, not \"" + t.text + "\"");
            MenuTemplateItem item;
            // SEPARATOR counts only as a bare word; in quotes it is an ordinary item text, which
            // then needs an id.
            if (t.text == "MENUITEM" && peek().kind == Token::Kind::Word && peek().text == "SEPARATOR") {
                next();
                item.separator = true;
                items.push_back(std::move(item));
                continue;
            }
            if (peek().kind != Token::Kind::String)
                return fail("the item's text in quotes expected");
            item.text = widen(next().text);
            if (t.text == "POPUP") {
                item.popup = true;
                if (!menuItems(item.items, depth + 1))
                    return false;
            } else {
                if (peek().kind != Token::Kind::Comma)
                    return fail("\",\" and the item's id expected");
                next();
                if (peek().kind != Token::Kind::Word || !isNumber(peek().text))
                    return fail("the item's id (a number) expected");
                item.id = static_cast<UINT>(std::stoul(next().text));
            }
            items.push_back(std::move(item));
        }
        next();
        return true;
    }

private:
    const std::vector<Token>& m_tokens;
    std::string* m_error;
    std::size_t m_at = 0;
};

} // namespace

// The pointer can be used after the lock is released, because entries are neither freed nor
// changed once registered.
const std::vector<BYTE>* findResourceData(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    if (!name || !type)
        return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(Key{moduleOf(module), keyOf(type), keyOf(name)});
    return it == r.entries.end() ? nullptr : &it->second->bytes;
}

} // namespace winapi::detail

namespace winapi {

using namespace detail;

BOOL AddModuleResource(HMODULE module, LPCWSTR type, LPCWSTR name, const void* data, DWORD size)
{
    // Null data is accepted with size 0 and makes an empty resource.
    if (!type || !name || (!data && size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto entry = std::make_unique<Entry>();
    const auto* bytes = static_cast<const BYTE*>(data);
    entry->bytes.assign(bytes, bytes + size);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.known.insert(entry.get());
    auto& slot = r.entries[Key{moduleOf(module), keyOf(type), keyOf(name)}];
    // Assigning over the slot would destroy the old entry while handles to it may be in use, so it
    // moves to the replaced list first.
    if (slot)
        r.replaced.push_back(std::move(slot));
    slot = std::move(entry);
    return TRUE;
}

BOOL AddModuleMenu(HMODULE module, LPCWSTR name, std::vector<MenuTemplateItem> items)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Replaces the map's pointer to an earlier template and leaves the template itself untouched
    // for those still holding it.
    r.menus[Key{moduleOf(module), keyOf(RT_MENU), keyOf(name)}] =
        std::make_shared<const std::vector<MenuTemplateItem>>(std::move(items));
    return TRUE;
}

// Works in two passes: everything is parsed and every file read before the first registration, so
// a faulty script leaves the registry as it was.
bool LoadResourceScript(HMODULE module, std::string_view script, const std::string& folder,
                        std::string* error)
{
    std::vector<Token> tokens;
    if (!tokenize(script, tokens, error))
        return false;
    Parser parser(tokens, error);
    // One parsed statement. For a menu, `type` stays unset and `items` is used; for the others,
    // `type` and `bytes` are.
    struct Pending {
        LPCWSTR type;
        std::u16string name;
        std::vector<BYTE> bytes;
        bool menu = false;
        std::vector<MenuTemplateItem> items;
    };
    std::vector<Pending> pending;
    while (!parser.atEnd()) {
        const Token& kind = parser.next();
        if (kind.kind != Token::Kind::Word)
            return parser.fail("ICON, CURSOR, BITMAP or MENU expected");
        Pending p;
        if (kind.text == "ICON")
            p.type = RT_GROUP_ICON;
        else if (kind.text == "CURSOR")
            p.type = RT_GROUP_CURSOR;
        else if (kind.text == "BITMAP")
            p.type = RT_BITMAP;
        else if (kind.text == "MENU")
            p.menu = true;
        else
            return parser.fail("ICON, CURSOR, BITMAP or MENU expected, not \"" + kind.text + "\"");
        if (!parser.name(p.name))
            return false;
        if (p.menu) {
            if (!parser.menuItems(p.items, 0))
                return false;
        } else {
            if (parser.peek().kind != Token::Kind::String)
                return parser.fail("the file name in quotes expected");
            // Remembered before the token is taken, because parser.fail would name the line of the
            // token after the file name.
            const int line = parser.peek().line;
            const std::string file = parser.next().text;
            // With folder "res", the file "a.bmp" is read from "res/a.bmp". A name that starts
            // with a slash, or an empty folder, leaves the name as written.
            const std::string path =
                (folder.empty() || (!file.empty() && file[0] == '/')) ? file : folder + "/" + file;
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                if (error)
                    *error = "line " + std::to_string(line) + ": cannot read \"" + file + "\"";
                return false;
            }
            p.bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        pending.push_back(std::move(p));
    }
    for (Pending& p : pending) {
        // The name is already in key form and goes through keyOf once more. That changes nothing:
        // "#101" and upper-case text come out as they went in.
        if (p.menu)
            AddModuleMenu(module, p.name.c_str(), std::move(p.items));
        else
            AddModuleResource(module, p.type, p.name.c_str(), p.bytes.data(),
                              static_cast<DWORD>(p.bytes.size()));
    }
    return true;
}

// Returns shared ownership, so the caller may keep the template after the lock is gone and even
// after the menu is replaced.
std::shared_ptr<const std::vector<MenuTemplateItem>> FindMenuTemplate(HMODULE module, LPCWSTR name)
{
    if (!name)
        return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.menus.find(Key{moduleOf(module), keyOf(RT_MENU), keyOf(name)});
    return it == r.menus.end() ? nullptr : it->second;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const Key key{moduleOf(module), keyOf(type), keyOf(name)};
    auto it = r.entries.find(key);
    if (it != r.entries.end())
        return reinterpret_cast<HRSRC>(it->second.get());
    // Only a failed lookup pays for this scan, which decides whether the error blames the name or
    // the whole type.
    bool typeKnown = false;
    for (const auto& [k, e] : r.entries)
        typeKnown |= k.module == key.module && k.type == key.type;
    SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

// Nothing is loaded, since the bytes are already in memory. The same pointer comes back as the
// global handle once it is found among the known entries.
HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.known.count(reinterpret_cast<const Entry*>(resource))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return resource;
}

// Yields null for a handle the registry did not give out. There is no matching unlock to wait for:
// the bytes stay in place.
LPVOID LockResource(HGLOBAL resource)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto* entry = static_cast<Entry*>(resource);
    if (!r.known.count(entry))
        return nullptr;
    return entry->bytes.data();
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // The cast alone reads nothing; the entry is dereferenced only after the check has passed.
    const auto* entry = reinterpret_cast<const Entry*>(resource);
    if (!r.known.count(entry))
        return 0;
    return static_cast<DWORD>(entry->bytes.size());
}

} // namespace winapi
