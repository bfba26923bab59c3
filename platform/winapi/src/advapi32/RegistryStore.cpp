/*
 * Keeps the registry in one SQLite file: a table of keys linked by parent id and a table of
 * values. Names are compared by a folded upper-case copy, while the original spelling is kept
 * beside it. current() picks the file and opens it on first use, and later callers share that
 * connection. Operations on keys and values take the store's mutex, start a transaction, check
 * that the key row still exists and then run their statements; an early return rolls back. Results
 * are Win32 error codes.
 */
#include "advapi32/RegistryStore.h"

#include "base/Text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winapi::detail {
namespace {

constexpr int BusyTimeoutMs = 10000;
constexpr const char* EnvironmentVariable = "VELMORA_REGISTRY_DB";

// Switching a new file to WAL takes an exclusive lock, and while another
// process opens the same file SQLite can answer busy there without calling the
// busy handler: the statement is retried until the busy timeout has passed.
int execRetryingWhileBusy(sqlite3* db, const char* sql)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    for (;;) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if ((rc & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline)
            return rc;
        sqlite3_sleep(5);
    }
}

// Maps one UTF-16 unit to one unit, so folding never changes the length of a name. The results are
// stored in the fold columns of the database: with a changed mapping, existing rows with affected
// names could no longer be found.
char16_t upper(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    // Latin-1 small letters lie 32 above their capitals, so 0xE9 becomes 0xC9; 0xF7 is the
    // division sign, not a letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 32);
    if (c == 0xFF)
        return 0x178;
    // These ranges are treated as pairs with the capital on the even code, so clearing the lowest
    // bit turns 0x101 into 0x100.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return static_cast<char16_t>(c & ~1u);
    // Here the capital is on the odd code: 0x13A becomes 0x139, while 0x139 stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : static_cast<char16_t>(c - 1);
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return static_cast<char16_t>(c - 32);
    // Final sigma gets the same capital as 0x3C3, so both spellings name the same entry.
    if (c == 0x3C2)
        return 0x3A3;
    if (c >= 0x430 && c <= 0x44F)
        return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 80);
    // Pairs with an even capital again; 0x482 to 0x489 between the ranges are not letters and stay
    // unchanged.
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF))
        return static_cast<char16_t>(c & ~1u);
    return c;
}

// A prepared statement; bind indexes start at 1.
class Statement {
public:
    // A failed prepare leaves m_stmt null and the code in m_rc. Binding to a null statement is
    // merely refused by SQLite and step() then returns m_rc, so callers need to check the result
    // of step() alone.
    Statement(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_rc == SQLITE_OK; }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }
    void bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; callers pass temporaries that are
        // gone before step() runs.
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int index, const BYTE* data, DWORD size)
    {
        // Binding a null pointer would store NULL and violate NOT NULL on the data column, so an
        // empty value is bound as a blob of length zero.
        if (size == 0)
            sqlite3_bind_zeroblob(m_stmt, index, 0);
        else
            sqlite3_bind_blob(m_stmt, index, data, static_cast<int>(size), SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return ok() ? sqlite3_step(m_stmt) : m_rc; }

    std::int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::u16string text(int column) const
    {
        // The text must be fetched before its byte count, so that the count is that of the UTF-8
        // form.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        int n = sqlite3_column_bytes(m_stmt, column);
        return p ? toUtf16(std::string(p, static_cast<std::size_t>(n))) : std::u16string();
    }
    std::vector<BYTE> blob(int column) const
    {
        const auto* p = static_cast<const BYTE*>(sqlite3_column_blob(m_stmt, column));
        int n = sqlite3_column_bytes(m_stmt, column);
        // SQLite returns a null pointer for a blob of length zero, so an empty value comes back as
        // an empty vector.
        return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc;
};

// A transaction that rolls back unless committed. Writers take the write lock at
// once (BEGIN IMMEDIATE), so the busy timeout applies instead of a late failure.
class Transaction {
public:
    Transaction(sqlite3* db, bool write) : m_db(db)
    {
        m_rc = sqlite3_exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
    }
    ~Transaction()
    {
        // Covers early returns and a failed COMMIT alike. Nothing is rolled back when BEGIN itself
        // failed, since no transaction was started.
        if (m_rc == SQLITE_OK && !m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool ok() const { return m_rc == SQLITE_OK; }
    bool commit()
    {
        m_done = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        return m_done;
    }

private:
    sqlite3* m_db;
    int m_rc;
    bool m_done = false;
};

std::string utf8Fold(const std::u16string& name)
{
    return toUtf8(foldName(name));
}

// An existing folder counts as success and keeps its permissions; a new one is open to its owner
// only.
bool makeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    return false;
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// A relative XDG_CONFIG_HOME is ignored in favour of .config in the home folder. Trailing slashes
// are cut before the fixed part is added, so "/home/u/cfg//" gives the same file as "/home/u/cfg".
// An empty result means that no location is known.
std::string defaultPath()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string config;
    if (xdg && *xdg == '/') {
        config = xdg;
    } else {
        std::string home = homeFolder();
        if (home.empty())
            return {};
        config = home + "/.config";
    }
    while (config.size() > 1 && config.back() == '/')
        config.pop_back();
    return config + "/velmora/registry.db";
}

// Creates the folders of the default file (the last one private).
void prepareDefaultFolders(const std::string& file)
{
    // For "/a/b/c/registry.db" the folder is "/a/b/c" and the parent "/a/b". The parent comes
    // first because mkdir makes one level at a time. Failures are not reported here; if the folder
    // is missing, opening the file fails with ERROR_CANTOPEN.
    std::string folder = file.substr(0, file.rfind('/'));
    std::string parent = folder.substr(0, folder.rfind('/'));
    makeFolder(parent);
    makeFolder(folder);
}

struct Current {
    std::mutex mutex;
    std::string path; // set by setPath; empty: environment or default
    std::shared_ptr<RegistryStore> store;
};

Current& currentState()
{
    static Current* c = new Current; // outlives static destructors
    return *c;
}

LONG readError()
{
    return static_cast<LONG>(ERROR_CANTREAD);
}

LONG writeError()
{
    return static_cast<LONG>(ERROR_CANTWRITE);
}

// Binds the key (?1) and the index (?2) of a one-row enumeration query and steps
// it: ERROR_SUCCESS on a row, ERROR_NO_MORE_ITEMS past the last entry.
LONG stepToEntry(Statement& st, KeyId key, DWORD index)
{
    st.bind(1, key);
    st.bind(2, static_cast<std::int64_t>(index));
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
    if (rc != SQLITE_ROW)
        return readError();
    return static_cast<LONG>(ERROR_SUCCESS);
}

} // namespace

std::u16string foldName(const std::u16string& name)
{
    std::u16string out(name);
    for (char16_t& c : out)
        c = upper(c);
    return out;
}

// Turns "a\\b\" into "a" and "b": repeated and trailing backslashes add nothing. A null or empty
// path gives no names and means the base key itself, whereas a leading backslash is rejected.
bool splitKeyPath(LPCWSTR path, KeyPath& parts)
{
    parts.clear();
    if (!path)
        return true;
    if (*path == u'\\')
        return false;
    std::u16string part;
    for (const WCHAR* p = path;; ++p) {
        if (*p == u'\\' || *p == 0) {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
            if (*p == 0)
                break;
        } else {
            part += *p;
        }
    }
    return true;
}

// Under the state's lock.
static std::string resolvePath(const Current& c, bool& isDefault)
{
    // A path from setPath wins over the environment variable, and that over the default. Folders
    // are created for the default alone, which is why the caller is told.
    isDefault = false;
    if (!c.path.empty())
        return c.path;
    const char* env = std::getenv(EnvironmentVariable);
    if (env && *env)
        return env;
    isDefault = true;
    return defaultPath();
}

std::string RegistryStore::configuredPath()
{
    Current& c = currentState();
    std::lock_guard lock(c.mutex);
    bool isDefault;
    return resolvePath(c, isDefault);
}

void RegistryStore::setPath(const std::string& path)
{
    Current& c = currentState();
    std::lock_guard lock(c.mutex);
    c.path = path;
    // Drops this reference to the old store only; key handles that share it go on using it. The
    // next current() opens the new file.
    c.store.reset();
}

// Opens the store on the first call, with the lock held so that two threads cannot open it twice.
// After a failure no store is kept, so the next call resolves the path and tries again.
std::shared_ptr<RegistryStore> RegistryStore::current(LONG& error)
{
    Current& c = currentState();
    std::lock_guard lock(c.mutex);
    if (!c.store) {
        bool isDefault;
        std::string path = resolvePath(c, isDefault);
        if (path.empty()) {
            error = static_cast<LONG>(ERROR_CANTOPEN);
            return nullptr;
        }
        if (isDefault)
            prepareDefaultFolders(path);
        error = open(path, c.store);
        if (error != static_cast<LONG>(ERROR_SUCCESS))
            return nullptr;
    }
    error = static_cast<LONG>(ERROR_SUCCESS);
    return c.store;
}

LONG RegistryStore::open(const std::string& path, std::shared_ptr<RegistryStore>& store)
{
    // The file holds the user's settings: create it private before SQLite opens it.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return static_cast<LONG>(ERROR_CANTOPEN);
    ::close(fd);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return static_cast<LONG>(ERROR_CANTOPEN);
    }
    // From here on the object owns the connection, so the error returns below close it.
    std::shared_ptr<RegistryStore> opened(new RegistryStore(db));
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // journal_mode answers with a row; exec ignores it.
    if (execRetryingWhileBusy(db, "PRAGMA journal_mode=WAL") != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return static_cast<LONG>(ERROR_CANTOPEN);

    // UNIQUE(parent, fold) and the primary key of vals allow one entry per folded name and serve
    // as index for the lookups. AUTOINCREMENT does not reuse ids, so a handle to a deleted key
    // cannot end up on a newer one. The roots are rows 1 and 2 with parent 0, which is no row of
    // its own; on later opens their insert is ignored.
    static const char* const schema = "CREATE TABLE IF NOT EXISTS keys("
                                      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                      " parent INTEGER NOT NULL,"
                                      " name TEXT NOT NULL,"
                                      " fold TEXT NOT NULL,"
                                      " UNIQUE(parent, fold));"
                                      "CREATE TABLE IF NOT EXISTS vals("
                                      " key INTEGER NOT NULL,"
                                      " name TEXT NOT NULL,"
                                      " fold TEXT NOT NULL,"
                                      " type INTEGER NOT NULL,"
                                      " data BLOB NOT NULL,"
                                      " PRIMARY KEY(key, fold));"
                                      "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES"
                                      " (1, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),"
                                      " (2, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE');";
    {
        Transaction tx(db, true);
        if (!tx.ok() || sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK || !tx.commit())
            return static_cast<LONG>(ERROR_CANTOPEN);
    }
    store = std::move(opened);
    return static_cast<LONG>(ERROR_SUCCESS);
}

RegistryStore::RegistryStore(sqlite3* db) : m_db(db) {}

RegistryStore::~RegistryStore()
{
    sqlite3_close(m_db);
}

// A handle can outlive its row when the key is deleted through another handle or process; this is
// where that becomes ERROR_KEY_DELETED.
bool RegistryStore::keyExists(KeyId key, LONG& error)
{
    Statement st(m_db, "SELECT 1 FROM keys WHERE id = ?1");
    st.bind(1, key);
    int rc = st.step();
    if (rc == SQLITE_ROW)
        return true;
    error = rc == SQLITE_DONE ? static_cast<LONG>(ERROR_KEY_DELETED) : readError();
    return false;
}

LONG RegistryStore::checkKey(bool begun, KeyId key, LONG failure)
{
    if (!begun)
        return failure;
    LONG error = ERROR_SUCCESS;
    if (!keyExists(key, error))
        return error;
    return static_cast<LONG>(ERROR_SUCCESS);
}

// Goes down one level per name and needs an open transaction, so that the steps see one state of
// the tree. An empty path gives `base`; a missing name ends with ERROR_FILE_NOT_FOUND and leaves
// `result` untouched.
LONG RegistryStore::walk(KeyId base, const KeyPath& path, KeyId& result)
{
    LONG error = ERROR_SUCCESS;
    if (!keyExists(base, error))
        return error;
    KeyId id = base;
    for (const auto& part : path) {
        Statement child(m_db, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
        child.bind(1, id);
        child.bind(2, utf8Fold(part));
        int rc = child.step();
        if (rc == SQLITE_DONE)
            return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
        if (rc != SQLITE_ROW)
            return readError();
        id = child.integer(0);
    }
    result = id;
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegistryStore::openKey(KeyId base, const KeyPath& path, KeyId& result)
{
    // The lock comes before the transaction because the connection, and with it a running
    // transaction, is shared between threads. Being declared first, it is released after the
    // transaction has ended; the other operations keep this order.
    std::lock_guard lock(m_mutex);
    Transaction tx(m_db, false);
    if (!tx.ok())
        return readError();
    return walk(base, path, result);
}

LONG RegistryStore::createKey(KeyId base, const KeyPath& path, KeyId& result, bool& created)
{
    std::lock_guard lock(m_mutex);
    Transaction tx(m_db, true);
    if (LONG error = checkKey(tx.ok(), base, writeError()); error != static_cast<LONG>(ERROR_SUCCESS))
        return error;
    created = false;
    KeyId id = base;
    // Follows the levels that exist and inserts the rest. For "a\b\c" with only "a" present, it
    // finds one row, inserts two, and `created` is true. With the write lock held, no other
    // process can add the same name between the lookup and the insert.
    for (const auto& part : path) {
        const std::string fold = utf8Fold(part);
        Statement find(m_db, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
        find.bind(1, id);
        find.bind(2, fold);
        int rc = find.step();
        if (rc == SQLITE_ROW) {
            id = find.integer(0);
            continue;
        }
        if (rc != SQLITE_DONE)
            return writeError();
        Statement insert(m_db, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
        insert.bind(1, id);
        insert.bind(2, toUtf8(part));
        insert.bind(3, fold);
        if (insert.step() != SQLITE_DONE)
            return writeError();
        id = sqlite3_last_insert_rowid(m_db);
        created = true;
    }
    if (!tx.commit())
        return writeError();
    // Set after the commit, so the caller does not get an id that was rolled back.
    result = id;
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegistryStore::queryValue(KeyId key, const std::u16string& name, DWORD& type, std::vector<BYTE>& data)
{
    std::lock_guard lock(m_mutex);
    Transaction tx(m_db, false);
    if (LONG error = checkKey(tx.ok(), key, readError()); error != static_cast<LONG>(ERROR_SUCCESS))
        return error;
    Statement st(m_db, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
    st.bind(1, key);
    st.bind(2, utf8Fold(name));
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    if (rc != SQLITE_ROW)
        return readError();
    type = static_cast<DWORD>(st.integer(0));
    data = st.blob(1);
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegistryStore::setValue(KeyId key, const std::u16string& name, DWORD type, const BYTE* data, DWORD size)
{
    std::lock_guard lock(m_mutex);
    Transaction tx(m_db, true);
    if (LONG error = checkKey(tx.ok(), key, writeError()); error != static_cast<LONG>(ERROR_SUCCESS))
        return error;
    // An existing value keeps the case of its name.
    Statement st(m_db, "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                       " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    st.bind(1, key);
    st.bind(2, toUtf8(name));
    st.bind(3, utf8Fold(name));
    st.bind(4, static_cast<std::int64_t>(type));
    st.bindBlob(5, data, size);
    if (st.step() != SQLITE_DONE || !tx.commit())
        return writeError();
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegistryStore::deleteValue(KeyId key, const std::u16string& name)
{
    std::lock_guard lock(m_mutex);
    Transaction tx(m_db, true);
    if (LONG error = checkKey(tx.ok(), key, writeError()); error != static_cast<LONG>(ERROR_SUCCESS))
        return error;
    Statement st(m_db, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
    st.bind(1, key);
    st.bind(2, utf8Fold(name));
    if (st.step() != SQLITE_DONE)
        return writeError();
    // A DELETE without a match is no error in SQLite, so the number of changed rows shows whether
    // the value existed.
    if (sqlite3_changes(m_db) == 0)
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    if (!tx.commit())
        return writeError();
    return static_cast<LONG>(ERROR_SUCCESS);
}

// Both counts come from one transaction, so they fit together. Name lengths are measured after
// conversion to UTF-16, because callers size WCHAR buffers by them; length(data) counts the bytes
// of the blob. An empty key gives zeros.
LONG RegistryStore::queryInfo(KeyId key, KeyInfo& info)
{
    std::lock_guard lock(m_mutex);
    Transaction tx(m_db, false);
    if (LONG error = checkKey(tx.ok(), key, readError()); error != static_cast<LONG>(ERROR_SUCCESS))
        return error;
    info = KeyInfo{};
    Statement keys(m_db, "SELECT name FROM keys WHERE parent = ?1");
    keys.bind(1, key);
    int rc;
    while ((rc = keys.step()) == SQLITE_ROW) {
        ++info.subKeys;
        info.maxSubKeyLength = std::max(info.maxSubKeyLength, static_cast<DWORD>(keys.text(0).size()));
    }
    if (rc != SQLITE_DONE)
        return readError();
    Statement vals(m_db, "SELECT name, length(data) FROM vals WHERE key = ?1");
    vals.bind(1, key);
    while ((rc = vals.step()) == SQLITE_ROW) {
        ++info.values;
        info.maxValueNameLength = std::max(info.maxValueNameLength, static_cast<DWORD>(vals.text(0).size()));
        info.maxValueLength = std::max(info.maxValueLength, static_cast<DWORD>(vals.integer(1)));
    }
    if (rc != SQLITE_DONE)
        return readError();
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegistryStore::enumValue(KeyId key, DWORD index, std::u16string& name, DWORD& type,
                              std::vector<BYTE>& data)
{
    std::lock_guard lock(m_mutex);
    Transaction tx(m_db, false);
    if (LONG error = checkKey(tx.ok(), key, readError()); error != static_cast<LONG>(ERROR_SUCCESS))
        return error;
    // The index is a position in fold order, counted anew at each call. Deleting or adding an
    // entry between two calls shifts the later ones, so a loop that deletes while counting up
    // skips entries.
    Statement st(m_db, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY fold LIMIT 1 OFFSET ?2");
    if (LONG error = stepToEntry(st, key, index); error != static_cast<LONG>(ERROR_SUCCESS))
        return error;
    name = st.text(0);
    type = static_cast<DWORD>(st.integer(1));
    data = st.blob(2);
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegistryStore::enumKey(KeyId key, DWORD index, std::u16string& name)
{
    std::lock_guard lock(m_mutex);
    Transaction tx(m_db, false);
    if (LONG error = checkKey(tx.ok(), key, readError()); error != static_cast<LONG>(ERROR_SUCCESS))
        return error;
    Statement st(m_db, "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2");
    if (LONG error = stepToEntry(st, key, index); error != static_cast<LONG>(ERROR_SUCCESS))
        return error;
    name = st.text(0);
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegistryStore::deleteKey(KeyId base, const KeyPath& path, bool recursive)
{
    std::lock_guard lock(m_mutex);
    Transaction tx(m_db, true);
    if (!tx.ok())
        return writeError();
    KeyId doomed = 0;
    if (LONG error = walk(base, path, doomed); error != static_cast<LONG>(ERROR_SUCCESS))
        return error;
    // The roots must survive, also when they are reached through an empty path.
    if (doomed == CurrentUser || doomed == LocalMachine)
        return static_cast<LONG>(ERROR_ACCESS_DENIED);
    // A key with children is refused here, since deleting its row alone would leave them without a
    // parent.
    if (!recursive) {
        Statement children(m_db, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
        children.bind(1, doomed);
        int rc = children.step();
        if (rc == SQLITE_ROW)
            return static_cast<LONG>(ERROR_ACCESS_DENIED);
        if (rc != SQLITE_DONE)
            return writeError();
    }
    static const char* const tree = "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k "
                                    "JOIN tree t ON k.parent = t.id) ";
    // Values go first: the tree is found through the rows of keys, so once those are gone the
    // values below could no longer be reached.
    Statement values(m_db, (std::string(tree) + "DELETE FROM vals WHERE key IN tree").c_str());
    values.bind(1, doomed);
    if (values.step() != SQLITE_DONE)
        return writeError();
    Statement keys(m_db, (std::string(tree) + "DELETE FROM keys WHERE id IN tree").c_str());
    keys.bind(1, doomed);
    if (keys.step() != SQLITE_DONE || !tx.commit())
        return writeError();
    return static_cast<LONG>(ERROR_SUCCESS);
}

} // namespace winapi::detail
