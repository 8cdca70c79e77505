/*
 * Keeps typed values in an SQLite table through two connections: db_ serves reads on the callers'
 * threads, writer_ belongs to the writer thread while that runs. A write becomes a list of Ops
 * that Enqueue puts both into the overlay, where reads find it at once, and into the queue.
 * WriterLoop commits all that is queued in one transaction, takes those entries out of the overlay
 * and then reports to the waiting callers. Where locks nest, viewMutex_ is taken first, then
 * queueMutex_ or mutex_.
 */
#include "engine/prefs/PrefsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// How long SQLite keeps retrying while another connection holds a lock, such as another store on
// the same file, before the call fails.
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
    // The literal has 15 characters; comparing 16 bytes takes in its terminating zero, which
    // belongs to the file header too. A file shorter than that fails on gcount.
    if (in.gcount() != sizeof head || std::memcmp(head, "SQLite format 3", 16) != 0) {
        why = "the file is not an SQLite database (it was left unchanged)";
        return false;
    }
    return true;
}

// Makes a cached statement ready for its next use on scope exit, exceptions included. A SELECT
// left on a row would keep its read transaction open, and clearing the bindings drops pointers to
// text bound as SQLITE_STATIC before that text goes away.
struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

void BindKey(sqlite3_stmt* s, int index, std::string_view key) {
    // SQLITE_TRANSIENT has SQLite copy the bytes, so the key need not outlive this call; the
    // length is passed because a string_view need not end in a zero.
    sqlite3_bind_text(s, index, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

// These names are also what the type column stores: they must match the table's CHECK and the
// names ParseRow tests for.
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
    // A bare file name has no parent; ec then stays clear and the file goes into the working
    // directory.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) throw PrefsError("preferences store " + path + ": cannot create its folder: " + ec.message());
    std::string why;
    if (!LooksLikeSqlite(path, why)) throw PrefsError("cannot open preferences store " + path + ": " + why);

    // A constructor that throws gets no destructor call, so the catch below releases what was
    // opened so far. Members not reached yet are null, which finalize and close both accept.
    // Statements go first, because sqlite3_close refuses a connection that still has some.
    auto finalizeAll = [this] {
        for (auto* s : {select_, list_, upsert_, delete_, deleteAll_, begin_, commit_, rollback_}) sqlite3_finalize(s);
        sqlite3_close(writer_);
        sqlite3_close(db_);
    };
    try {
        db_ = OpenConnection();
        // SQLite falls back to a read-only open on a write-protected file, so a successful open
        // does not prove that writes will work.
        if (sqlite3_db_readonly(db_, "main") == 1)
            throw PrefsError("cannot open preferences store " + path + ": the file is read-only");

        // quick_check reads every page: a damaged file fails here, before anything is written to it.
        sqlite3_stmt* check = Prepare(db_, "PRAGMA quick_check(1)");
        // The row reads "ok" for a sound file, otherwise it names the first problem; when the step
        // yields no row, the connection's error serves as the verdict.
        int rc = sqlite3_step(check);
        std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                                               : sqlite3_errmsg(db_);
        sqlite3_finalize(check);
        if (verdict != "ok") {
            for (char& c : verdict)
                if (c == '\n') c = ' ';
            throw PrefsError("cannot open preferences store " + path + ": the database is damaged (" +
                             verdict + "); it was left unchanged");
        }

        sqlite3_stmt* wal = Prepare(db_, "PRAGMA journal_mode=WAL");
        rc = sqlite3_step(wal);
        std::string mode = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(wal, 0)) : "";
        sqlite3_finalize(wal);
        if (mode != "wal") Fail(db_, "cannot switch to the WAL journal");
        // In WAL mode, FULL syncs the journal at every commit; with NORMAL a power cut could lose
        // commits already reported as done.
        Exec(db_, "PRAGMA synchronous=FULL");
        // value has no declared type, so SQLite keeps it as it was bound: the string "12" stays
        // text. ParseRow relies on that.
        Exec(db_,
             "CREATE TABLE IF NOT EXISTS prefs ("
             " key TEXT PRIMARY KEY NOT NULL,"
             " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
             " value NOT NULL) WITHOUT ROWID");
        select_ = Prepare(db_, "SELECT type, value FROM prefs WHERE key = ?1");
        list_ = Prepare(db_, "SELECT key, type, value FROM prefs ORDER BY key");

        // Opened after the table exists, since the statements below cannot be prepared without it.
        writer_ = OpenConnection();
        Exec(writer_, "PRAGMA synchronous=FULL");
        upsert_ = Prepare(writer_,
                          "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
                          " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value");
        delete_ = Prepare(writer_, "DELETE FROM prefs WHERE key = ?1");
        deleteAll_ = Prepare(writer_, "DELETE FROM prefs");
        // IMMEDIATE takes the write lock at the start, so contention with another store shows up
        // here and not halfway through a group.
        begin_ = Prepare(writer_, "BEGIN IMMEDIATE");
        commit_ = Prepare(writer_, "COMMIT");
        rollback_ = Prepare(writer_, "ROLLBACK");
    } catch (...) {
        finalizeAll();
        throw;
    }
    // Started last: the thread finds every statement ready, and a failure above leaves no thread
    // to join.
    writerThread_ = std::thread([this] { WriterLoop(); });
}

// NOMUTEX turns off SQLite's own locking, so two threads must never use one connection at once.
// mutex_ ensures this for db_; writer_ is left to the writer thread.
sqlite3* PrefsStore::OpenConnection() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the message and has to be
        // closed.
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw PrefsError("preferences store " + path_ + ": cannot open: " + msg);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
}

// Everything queued is written before the store closes.
PrefsStore::~PrefsStore() {
    {
        // Set under the lock; otherwise the writer could test its condition, miss the flag and
        // sleep through the notify.
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    // The writer returns only when the queue is empty, and its statements may be finalized only
    // after that.
    writerThread_.join();
    for (auto* s : {select_, list_, upsert_, delete_, deleteAll_, begin_, commit_, rollback_}) sqlite3_finalize(s);
    sqlite3_close(writer_);
    sqlite3_close(db_);
}

void PrefsStore::Fail(sqlite3* db, const char* what) {
    throw PrefsError("preferences store " + path_ + ": " + what + ": " + sqlite3_errmsg(db));
}

void PrefsStore::Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw PrefsError("preferences store " + path_ + ": " + msg);
    }
}

sqlite3_stmt* PrefsStore::Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        Fail(db, "cannot read its table");
    return s;
}

namespace {
// A row someone edited into a shape we never write reads as absent rather than as a wrong value.
bool ParseRow(sqlite3_stmt* s, int typeCol, PrefType& type, int64_t& number, std::string& text) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, typeCol));
    std::string_view name = t ? t : "";
    // The value is in the column right after the type: typeCol is 0 for select_ and 1 for list_.
    int valueType = sqlite3_column_type(s, typeCol + 1);
    if (name == "int" || name == "float") {
        if (valueType != SQLITE_INTEGER) return false;
        number = sqlite3_column_int64(s, typeCol + 1);
        type = name == "int" ? PrefType::Int : PrefType::Float;
        if (type == PrefType::Int) return number >= INT32_MIN && number <= INT32_MAX;
        // A float's bits are stored as an unsigned number: 1.0f is 1065353216 and -0.0f is
        // 2147483648, already past INT32_MAX, hence a range of its own.
        return number >= 0 && number <= UINT32_MAX;
    }
    if (name == "string") {
        if (valueType != SQLITE_TEXT) return false;
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, typeCol + 1));
        // The byte count sets the length, so a string with zero bytes inside comes back whole.
        text.assign(p ? p : "", size_t(sqlite3_column_bytes(s, typeCol + 1)));
        type = PrefType::String;
        return true;
    }
    return false;
}
}  // namespace

std::optional<PrefsStore::Row> PrefsStore::LoadFromFile(std::string_view key) {
    std::lock_guard lock(mutex_);
    // Declared after the lock, so the statement is reset before another thread can get mutex_ and
    // step it.
    Reset reset{select_};
    BindKey(select_, 1, key);
    int rc = sqlite3_step(select_);
    // A missing key and a row ParseRow rejects both give nothing; only a failed step throws.
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) Fail(db_, "cannot read");
    Row row;
    if (!ParseRow(select_, 0, row.type, row.number, row.text)) return std::nullopt;
    return row;
}

// A write still on its way to the file reads as written; the overlay is dropped only after the
// commit, so a key missing from it is in the file already.
std::optional<PrefsStore::Row> PrefsStore::Load(std::string_view key) {
    {
        std::lock_guard lock(viewMutex_);
        if (!overlay_.empty()) {
            auto it = overlay_.find(std::string(key));
            if (it != overlay_.end()) return it->second.row;
        }
        // With a DeleteAll pending, a key not set again since is gone, whatever the file still
        // holds.
        if (clearedSeq_) return std::nullopt;
    }
    return LoadFromFile(key);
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

void PrefsStore::Batch::SetInt(std::string_view key, int32_t value) {
    ops_.push_back({Op::Kind::Set, std::string(key), {PrefType::Int, value, {}}});
}
void PrefsStore::Batch::SetFloat(std::string_view key, float value) {
    ops_.push_back({Op::Kind::Set, std::string(key), {PrefType::Float, std::bit_cast<uint32_t>(value), {}}});
}
void PrefsStore::Batch::SetString(std::string_view key, std::string_view value) {
    ops_.push_back({Op::Kind::Set, std::string(key), {PrefType::String, 0, std::string(value)}});
}
void PrefsStore::Batch::Delete(std::string_view key) {
    ops_.push_back({Op::Kind::Delete, std::string(key), {}});
}

void PrefsStore::SetInt(std::string_view key, int32_t value) {
    Batch b;
    b.SetInt(key, value);
    Commit(std::move(b));
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    Batch b;
    b.SetFloat(key, value);
    Commit(std::move(b));
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Batch b;
    b.SetString(key, value);
    Commit(std::move(b));
}

bool PrefsStore::Delete(std::string_view key) {
    Batch b;
    b.Delete(key);
    // Skips Commit because it needs the outcome: changed tells whether the row existed when the
    // delete's turn came, after all earlier writes. The temporary shared_ptr keeps the Outcome
    // alive until changed has been read.
    return Wait(Enqueue(std::move(b.ops_), true)).changed;
}

void PrefsStore::DeleteAll() {
    std::vector<Op> ops;
    ops.push_back({Op::Kind::DeleteAll, {}, {}});
    Wait(Enqueue(std::move(ops), true));
}

void PrefsStore::Commit(Batch batch) {
    // Returns without waiting for earlier writes, so an empty Commit does not stand in for Flush.
    if (batch.empty()) return;
    Wait(Enqueue(std::move(batch.ops_), true));
}

void PrefsStore::CommitInBackground(Batch batch) {
    if (batch.empty()) return;
    Enqueue(std::move(batch.ops_), false);
}

std::shared_ptr<PrefsStore::Outcome> PrefsStore::Enqueue(std::vector<Op> ops, bool wait) {
    auto outcome = wait ? std::make_shared<Outcome>() : nullptr;
    {
        // The view first, then the queue, both before the writer can see the batch: by the time it
        // commits and drops the batch from the view, the view holds it.
        std::lock_guard view(viewMutex_);
        std::lock_guard queue(queueMutex_);
        // Numbered while both locks are held, so the numbers, the queue and the overlay agree on
        // the order of writes.
        uint64_t seq = nextSeq_++;
        for (const Op& op : ops) {
            if (op.kind == Op::Kind::DeleteAll) {
                // Hides earlier pending writes along with the file's rows; later ops add entries
                // again, and Load looks at those before clearedSeq_.
                overlay_.clear();
                clearedSeq_ = seq;
            } else {
                // An entry without a row is a pending delete: it keeps Load from falling through
                // to the old value in the file.
                overlay_[op.key] = {seq, op.kind == Op::Kind::Set ? std::optional<Row>(op.row) : std::nullopt};
            }
        }
        queue_.push_back({seq, std::move(ops), outcome});
    }
    queued_.notify_one();
    return outcome;
}

const PrefsStore::Outcome& PrefsStore::Wait(const std::shared_ptr<Outcome>& outcome) {
    std::unique_lock lock(queueMutex_);
    // The writer fills the outcome under this same mutex and never touches it again once done is
    // set, so the caller may read the result after the lock is released.
    written_.wait(lock, [&] { return outcome->done; });
    if (!outcome->error.empty()) throw PrefsError(outcome->error);
    return *outcome;
}

void PrefsStore::Flush() {
    std::unique_lock lock(queueMutex_);
    // Numbers start at 1, so before the first write upTo is 0 and there is no wait. Batches queued
    // after this point are not waited for.
    uint64_t upTo = nextSeq_ - 1;
    written_.wait(lock, [&] { return writtenSeq_ >= upTo; });
    if (!backgroundError_.empty()) {
        std::string error = std::move(backgroundError_);
        backgroundError_.clear();
        throw PrefsError(error);
    }
}

void PrefsStore::Apply(const Op& op, bool& changed) {
    switch (op.kind) {
        case Op::Kind::Set: {
            Reset reset{upsert_};
            BindKey(upsert_, 1, op.key);
            // The type name is a literal and op outlives the step, so SQLITE_STATIC can spare
            // SQLite a copy of both the name and the text.
            sqlite3_bind_text(upsert_, 2, PrefTypeName(op.row.type), -1, SQLITE_STATIC);
            if (op.row.type == PrefType::String)
                sqlite3_bind_text(upsert_, 3, op.row.text.data(), int(op.row.text.size()), SQLITE_STATIC);
            else
                sqlite3_bind_int64(upsert_, 3, op.row.number);
            if (sqlite3_step(upsert_) != SQLITE_DONE) Fail(writer_, "cannot write");
            break;
        }
        case Op::Kind::Delete: {
            Reset reset{delete_};
            BindKey(delete_, 1, op.key);
            if (sqlite3_step(delete_) != SQLITE_DONE) Fail(writer_, "cannot delete");
            // The last delete in a batch decides; PrefsStore::Delete, which reads the flag, sends
            // just one.
            changed = sqlite3_changes(writer_) > 0;
            break;
        }
        case Op::Kind::DeleteAll: {
            Reset reset{deleteAll_};
            if (sqlite3_step(deleteAll_) != SQLITE_DONE) Fail(writer_, "cannot delete");
            break;
        }
    }
}

// Takes whatever is queued and writes it in one transaction: batches that pile up while the disk
// syncs share the next sync.
void PrefsStore::WriterLoop() {
    for (;;) {
        std::deque<Pending> group;
        {
            std::unique_lock lock(queueMutex_);
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // stopping_ alone does not end the loop: batches still queued are written first.
            if (queue_.empty()) return;
            // Takes the whole queue and frees the lock, so callers can go on queueing during the
            // disk work.
            group.swap(queue_);
        }
        std::string error;
        std::vector<bool> changed(group.size());
        // One transaction means one fate: if an op fails, all batches of the group are rolled back
        // and share the error.
        try {
            Reset beginReset{begin_};
            if (sqlite3_step(begin_) != SQLITE_DONE) Fail(writer_, "cannot write");
            try {
                for (size_t i = 0; i < group.size(); ++i) {
                    // A vector<bool> element cannot bind to the bool& that Apply takes, hence the
                    // local.
                    bool c = false;
                    for (const Op& op : group[i].ops) Apply(op, c);
                    changed[i] = c;
                }
                Reset commitReset{commit_};
                if (sqlite3_step(commit_) != SQLITE_DONE) Fail(writer_, "cannot write");
            } catch (...) {
                Reset rollbackReset{rollback_};
                // After some errors, a full disk for one, SQLite may have rolled back by itself;
                // autocommit is then on again and a ROLLBACK would fail.
                if (!sqlite3_get_autocommit(writer_)) sqlite3_step(rollback_);
                throw;
            }
        } catch (const PrefsError& e) {
            error = e.what();
        }
        uint64_t last = group.back().seq;
        {
            // Written (or failed): the file holds what it holds, and reads go to it again.
            std::lock_guard view(viewMutex_);
            // Entries with a newer number stay. If a is set in batch 5 and again in batch 6 while
            // 5 is being written, the overlay holds a with seq 6; with last = 5 it stays, and it
            // goes once 6 has been tried.
            for (const Pending& p : group)
                for (const Op& op : p.ops) {
                    auto it = op.kind == Op::Kind::DeleteAll ? overlay_.end() : overlay_.find(op.key);
                    if (it != overlay_.end() && it->second.seq <= last) overlay_.erase(it);
                }
            // 0 means no DeleteAll is pending; a later one keeps its number and goes on hiding the
            // file.
            if (clearedSeq_ && clearedSeq_ <= last) clearedSeq_ = 0;
        }
        {
            // Comes after the overlay is cleaned: when a waiter wakes, its own entry is gone, so a
            // set that failed no longer reads back.
            std::lock_guard lock(queueMutex_);
            writtenSeq_ = last;
            for (size_t i = 0; i < group.size(); ++i) {
                Pending& p = group[i];
                if (p.outcome) {
                    p.outcome->changed = changed[i];
                    p.outcome->error = error;
                    p.outcome->done = true;
                } else if (!error.empty() && backgroundError_.empty()) {
                    // The first background error is kept until a Flush reports it.
                    backgroundError_ = error;
                }
            }
        }
        written_.notify_all();
    }
}

std::vector<PrefEntry> PrefsStore::List() {
    auto entry = [](std::string key, const Row& row) {
        // The 0 is replaced below. Each branch must store the exact alternative, because
        // PrefEntry::Type() casts the variant's index to PrefType.
        PrefEntry e{std::move(key), 0};
        if (row.type == PrefType::Int)
            e.value = int32_t(row.number);
        else if (row.type == PrefType::Float)
            e.value = std::bit_cast<float>(uint32_t(row.number));
        else
            e.value = row.text;
        return e;
    };
    // Held for the whole listing: the writer may commit meanwhile but cannot drop overlay entries,
    // so no pending write is missed between file and overlay. New writes wait until it ends.
    std::lock_guard view(viewMutex_);
    std::vector<PrefEntry> out;
    if (!clearedSeq_) {
        std::lock_guard lock(mutex_);
        Reset reset{list_};
        int rc;
        while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
            PrefType type;
            int64_t number = 0;
            std::string text;
            if (!ParseRow(list_, 1, type, number, text)) continue;
            const char* k = reinterpret_cast<const char*>(sqlite3_column_text(list_, 0));
            std::string key(k ? k : "", size_t(sqlite3_column_bytes(list_, 0)));
            // The pending version is added below, or left out if it is a delete.
            if (overlay_.count(key)) continue;
            out.push_back(entry(std::move(key), Row{type, number, std::move(text)}));
        }
        if (rc != SQLITE_DONE) Fail(db_, "cannot read");
    }
    for (const auto& [key, o] : overlay_)
        if (o.row) out.push_back(entry(key, *o.row));
    // Pending entries were appended in hash order, so the query's ORDER BY is not enough.
    std::sort(out.begin(), out.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    return out;
}

void PrefsStore::Checkpoint() {
    std::lock_guard lock(mutex_);
    // PASSIVE copies what it can without waiting for readers or writers, so success does not
    // promise that the whole journal was folded in.
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK)
        Fail(db_, "cannot checkpoint");
}

}  // namespace engine
