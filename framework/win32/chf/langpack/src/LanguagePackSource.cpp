/*
 * Turns the tab-separated text source of a language pack into a LanguagePack, or throws a
 * SourceError at the first fault it meets. parseLanguagePackSource makes a Parser for a single
 * run: parse() cuts the source into lines, parseLine() sorts them into comments, header lines and
 * entries, and text() resolves escapes and converts to UTF-16 before a text is stored. The pack,
 * the line number, the keys seen and the flags for header lines already met build up as the lines
 * go by, so one Parser serves one source.
 */
#include "LanguagePack.h"
#include "TextConversion.h"

#include <charconv>
#include <limits>
#include <set>

namespace langpack {

namespace {

// The views it works on point into the caller's source, which must outlive the parse; the texts
// put into the pack are converted copies.
class Parser {
public:
    explicit Parser(std::string_view source) : m_source(source) {}

    // Lines end at \n, and a \r just before it is dropped, so both line-end styles give the same
    // pack. A last line without \n still counts, while a final \n starts no further line.
    LanguagePack parse()
    {
        // A UTF-8 byte order mark would otherwise become part of the first line and hide its
        // leading # or @.
        if (m_source.substr(0, 3) == "\xEF\xBB\xBF")
            m_source.remove_prefix(3);
        size_t begin = 0;
        while (begin < m_source.size()) {
            // Counted before the line is parsed, so fail() numbers lines from 1; blank and comment
            // lines count too.
            ++m_line;
            size_t end = m_source.find('\n', begin);
            if (end == std::string_view::npos)
                end = m_source.size();
            std::string_view line = m_source.substr(begin, end - begin);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            parseLine(line);
            begin = end + 1;
        }
        // A missing header line belongs to no line, so these errors bypass fail() and carry no
        // number.
        if (!m_hasLang)
            throw SourceError("the source has no @lang line");
        if (!m_hasApid)
            throw SourceError("the source has no @apid line");
        // m_pack is a member, so without the move it would be copied.
        return std::move(m_pack);
    }

private:
    [[noreturn]] void fail(const std::string& message) const
    {
        throw SourceError("line " + std::to_string(m_line) + ": " + message);
    }

    // Gives at least one field even for a line without tabs, so fields[0] can be used unchecked. A
    // trailing tab gives an empty last field: "key" and a tab become "key" and "".
    static std::vector<std::string_view> splitTabs(std::string_view line)
    {
        std::vector<std::string_view> fields;
        size_t begin = 0;
        for (;;) {
            const size_t tab = line.find('\t', begin);
            fields.push_back(line.substr(begin, tab == std::string_view::npos ? tab : tab - begin));
            if (tab == std::string_view::npos)
                return fields;
            begin = tab + 1;
        }
    }

    // Works on bytes, which suits UTF-8 because a backslash byte never occurs inside a multi-byte
    // character. The UTF-8 check comes after the escapes are resolved and covers the whole text.
    std::u16string text(std::string_view field) const
    {
        std::string unescaped;
        for (size_t i = 0; i < field.size(); ++i) {
            if (field[i] != '\\') {
                unescaped += field[i];
                continue;
            }
            // Steps onto the escaped character; at the end of the field there is none to read.
            if (++i == field.size())
                fail("a backslash ends the text (write \\\\ for a backslash)");
            switch (field[i]) {
            case 't':
                unescaped += '\t';
                break;
            case 'n':
                unescaped += '\n';
                break;
            case 'r':
                unescaped += '\r';
                break;
            case '\\':
                unescaped += '\\';
                break;
            default:
                fail(std::string("unknown escape \\") + field[i]);
            }
        }
        auto utf16 = utf8ToUtf16(unescaped);
        if (!utf16)
            fail("the text is not valid UTF-8");
        return std::move(*utf16);
    }

    // minimum and maximum count the directive itself, the message does not: 2 and 4 for @lang read
    // as "takes 1 to 3 tab-separated fields".
    void expectFields(const std::vector<std::string_view>& fields, size_t minimum, size_t maximum) const
    {
        if (fields.size() < minimum || fields.size() > maximum)
            fail(std::string(fields[0]) + " takes " + std::to_string(minimum - 1) +
                 (maximum > minimum ? " to " + std::to_string(maximum - 1) : std::string()) +
                 " tab-separated fields");
    }

    void once(bool& seen, std::string_view directive) const
    {
        if (seen)
            fail("a second " + std::string(directive) + " line");
        seen = true;
    }

    void parseDirective(const std::vector<std::string_view>& fields)
    {
        if (!m_pack.entries.empty())
            fail("header lines (@...) must come before the first entry");
        const std::string_view directive = fields[0];
        if (directive == "@lang") {
            expectFields(fields, 2, 4);
            once(m_hasLang, directive);
            m_pack.code = text(fields[1]);
            if (m_pack.code.empty())
                fail("the language code is empty");
            if (fields.size() > 2)
                m_pack.textC = text(fields[2]);
            if (fields.size() > 3)
                m_pack.textD = text(fields[3]);
        } else if (directive == "@apid") {
            expectFields(fields, 2, 3);
            once(m_hasApid, directive);
            m_pack.module = text(fields[1]);
            if (fields.size() > 2)
                m_pack.application = text(fields[2]);
        } else if (directive == "@comment") {
            expectFields(fields, 2, 2);
            once(m_hasComment, directive);
            m_pack.comment = text(fields[1]);
        } else if (directive == "@extra") {
            // There is no once() here: @extra may be repeated, and the pairs are kept in source
            // order, equal keys included.
            expectFields(fields, 3, 3);
            m_pack.extras.emplace_back(text(fields[1]), text(fields[2]));
            if (m_pack.extras.back().first.empty())
                fail("an @extra line with an empty key");
        } else if (directive == "@version") {
            expectFields(fields, 2, 2);
            once(m_hasVersion, directive);
            // from_chars takes a minus but no plus or leading space, and reports a value outside
            // 32 bits as an error. It stops at the first foreign character, so the end is checked
            // as well: "12a" parses as 12 but leaves the a over.
            int32_t version = 0;
            const auto [end, error] =
                std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), version);
            if (error != std::errc() || end != fields[1].data() + fields[1].size())
                fail("the version is not a 32-bit integer");
            m_pack.version = version;
        } else {
            fail("unknown header line " + std::string(directive));
        }
    }

    // No escape stands for # or @, so a line that starts with either is never an entry.
    void parseLine(std::string_view line)
    {
        if (line.empty() || line[0] == '#')
            return;
        const auto fields = splitTabs(line);
        if (line[0] == '@') {
            parseDirective(fields);
            return;
        }
        if (fields.size() < 2)
            fail("an entry needs a key, a tab and the text");
        if (fields.size() > 2)
            fail("a tab in the text (write \\t)");
        // The text may be empty, the key may not.
        Entry entry{text(fields[0]), text(fields[1])};
        if (entry.key.empty())
            fail("an entry with an empty key");
        // Compared after unescaping and by exact code units, so keys that differ only in case are
        // two entries.
        if (!m_keys.insert(entry.key).second)
            fail("the key " + std::string(fields[0]) + " appears twice");
        // writeLanguagePack stores the count as a signed 32-bit integer.
        if (m_pack.entries.size() == static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            fail("too many entries");
        m_pack.entries.push_back(std::move(entry));
    }

    std::string_view m_source;
    int m_line = 0;
    LanguagePack m_pack;
    std::set<std::u16string> m_keys;
    bool m_hasLang = false;
    bool m_hasApid = false;
    bool m_hasComment = false;
    bool m_hasVersion = false;
};

} // namespace

LanguagePack parseLanguagePackSource(std::string_view source)
{
    return Parser(source).parse();
}

} // namespace langpack
