#include "engine/prefs/PrefsStore.h"

#include <sqlite3.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

constexpr int kBusyTimeoutMs = 5000;

// SQLite files start with this; anything else is somebody else's file and must not be touched.
bool LooksLikeSqlite(const std::string& path, std::string& why) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0) return true;  // missing or empty: SQLite makes a new database there
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "the file cannot be read";
        return false;
    }
    char head[16] = {};
    in.read(head, sizeof head);
    if (in.gcount() != sizeof head || std::memcmp(head, "SQLite format 3", 16) != 0) {
        why = "the file is not an SQLite database (it was left unchanged)";
        return false;
    }
    return true;
}

struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

void BindKey(sqlite3_stmt* s, int index, std::string_view key) {
    sqlite3_bind_text(s, index, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

const char* PrefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::String:
            return "string";
    }
    return "?";
}

PrefsStore::PrefsStore(const std::string& path) : path_(path) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) throw PrefsError("preferences store " + path + ": cannot create its folder: " + ec.message());
    std::string why;
    if (!LooksLikeSqlite(path, why)) throw PrefsError("cannot open preferences store " + path + ": " + why);

    int rc = sqlite3_open_v2(path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw PrefsError("preferences store " + path + ": cannot open: " + msg);
    }
    try {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        if (sqlite3_db_readonly(db_, "main") == 1)
            throw PrefsError("cannot open preferences store " + path + ": the file is read-only");

        // quick_check reads every page: a damaged file fails here, before anything is written to it.
        sqlite3_stmt* check = Prepare("PRAGMA quick_check(1)");
        rc = sqlite3_step(check);
        std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                                               : sqlite3_errmsg(db_);
        sqlite3_finalize(check);
        if (verdict != "ok") {
            for (char& c : verdict)
                if (c == '\n') c = ' ';
            throw PrefsError("cannot open preferences store " + path + ": the database is damaged (" +
                             verdict + "); it was left unchanged");
        }

        sqlite3_stmt* wal = Prepare("PRAGMA journal_mode=WAL");
        rc = sqlite3_step(wal);
        std::string mode = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(wal, 0)) : "";
        sqlite3_finalize(wal);
        if (mode != "wal") Fail("cannot switch to the WAL journal");
        Exec("PRAGMA synchronous=FULL");
        Exec(
            "CREATE TABLE IF NOT EXISTS prefs ("
            " key TEXT PRIMARY KEY NOT NULL,"
            " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
            " value NOT NULL) WITHOUT ROWID");
        select_ = Prepare("SELECT type, value FROM prefs WHERE key = ?1");
        upsert_ = Prepare(
            "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
            " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value");
        delete_ = Prepare("DELETE FROM prefs WHERE key = ?1");
        deleteAll_ = Prepare("DELETE FROM prefs");
        list_ = Prepare("SELECT key, type, value FROM prefs ORDER BY key");
    } catch (...) {
        for (auto* s : {select_, upsert_, delete_, deleteAll_, list_}) sqlite3_finalize(s);
        sqlite3_close(db_);
        throw;
    }
}

PrefsStore::~PrefsStore() {
    for (auto* s : {select_, upsert_, delete_, deleteAll_, list_}) sqlite3_finalize(s);
    sqlite3_close(db_);
}

void PrefsStore::Fail(const char* what) {
    throw PrefsError("preferences store " + path_ + ": " + what + ": " + sqlite3_errmsg(db_));
}

void PrefsStore::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw PrefsError("preferences store " + path_ + ": " + msg);
    }
}

sqlite3_stmt* PrefsStore::Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        Fail("cannot read its table");
    return s;
}

namespace {
// A row someone edited into a shape we never write reads as absent rather than as a wrong value.
bool ParseRow(sqlite3_stmt* s, int typeCol, PrefType& type, int64_t& number, std::string& text) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, typeCol));
    std::string_view name = t ? t : "";
    int valueType = sqlite3_column_type(s, typeCol + 1);
    if (name == "int" || name == "float") {
        if (valueType != SQLITE_INTEGER) return false;
        number = sqlite3_column_int64(s, typeCol + 1);
        type = name == "int" ? PrefType::Int : PrefType::Float;
        if (type == PrefType::Int) return number >= INT32_MIN && number <= INT32_MAX;
        return number >= 0 && number <= UINT32_MAX;
    }
    if (name == "string") {
        if (valueType != SQLITE_TEXT) return false;
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, typeCol + 1));
        text.assign(p ? p : "", size_t(sqlite3_column_bytes(s, typeCol + 1)));
        type = PrefType::String;
        return true;
    }
    return false;
}
}  // namespace

std::optional<PrefsStore::Row> PrefsStore::Load(std::string_view key) {
    std::lock_guard lock(mutex_);
    Reset reset{select_};
    BindKey(select_, 1, key);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) Fail("cannot read");
    Row row;
    if (!ParseRow(select_, 0, row.type, row.number, row.text)) return std::nullopt;
    return row;
}

void PrefsStore::Store(std::string_view key, PrefType type, int64_t number, std::string_view text) {
    std::lock_guard lock(mutex_);
    Reset reset{upsert_};
    BindKey(upsert_, 1, key);
    sqlite3_bind_text(upsert_, 2, PrefTypeName(type), -1, SQLITE_STATIC);
    if (type == PrefType::String)
        sqlite3_bind_text(upsert_, 3, text.data(), int(text.size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_int64(upsert_, 3, number);
    if (sqlite3_step(upsert_) != SQLITE_DONE) Fail("cannot write");
}

std::optional<int32_t> PrefsStore::GetInt(std::string_view key) {
    auto row = Load(key);
    if (!row || row->type != PrefType::Int) return std::nullopt;
    return int32_t(row->number);
}

// Floats are kept as their 32-bit pattern so that every value, -0 and NaN included, reads back as it was.
std::optional<float> PrefsStore::GetFloat(std::string_view key) {
    auto row = Load(key);
    if (!row || row->type != PrefType::Float) return std::nullopt;
    return std::bit_cast<float>(uint32_t(row->number));
}

std::optional<std::string> PrefsStore::GetString(std::string_view key) {
    auto row = Load(key);
    if (!row || row->type != PrefType::String) return std::nullopt;
    return std::move(row->text);
}

std::optional<PrefType> PrefsStore::TypeOf(std::string_view key) {
    auto row = Load(key);
    if (!row) return std::nullopt;
    return row->type;
}

void PrefsStore::SetInt(std::string_view key, int32_t value) {
    Store(key, PrefType::Int, value, {});
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    Store(key, PrefType::Float, std::bit_cast<uint32_t>(value), {});
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Store(key, PrefType::String, 0, value);
}

bool PrefsStore::Delete(std::string_view key) {
    std::lock_guard lock(mutex_);
    Reset reset{delete_};
    BindKey(delete_, 1, key);
    if (sqlite3_step(delete_) != SQLITE_DONE) Fail("cannot delete");
    return sqlite3_changes(db_) > 0;
}

void PrefsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    Reset reset{deleteAll_};
    if (sqlite3_step(deleteAll_) != SQLITE_DONE) Fail("cannot delete");
}

std::vector<PrefEntry> PrefsStore::List() {
    std::lock_guard lock(mutex_);
    Reset reset{list_};
    std::vector<PrefEntry> out;
    int rc;
    while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
        PrefType type;
        int64_t number = 0;
        std::string text;
        if (!ParseRow(list_, 1, type, number, text)) continue;
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(list_, 0));
        PrefEntry e{std::string(k ? k : "", size_t(sqlite3_column_bytes(list_, 0))), 0};
        if (type == PrefType::Int)
            e.value = int32_t(number);
        else if (type == PrefType::Float)
            e.value = std::bit_cast<float>(uint32_t(number));
        else
            e.value = std::move(text);
        out.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) Fail("cannot read");
    return out;
}

void PrefsStore::Checkpoint() {
    std::lock_guard lock(mutex_);
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK)
        Fail("cannot checkpoint");
}

}  // namespace engine
