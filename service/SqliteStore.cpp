// The SQLite store: one table of messages in WAL mode with full sync, a writing connection used by
// Append and a reading connection shared by the readers under a lock.
#include <sqlite3.h>

#include <mutex>

#include "service/Store.h"

namespace service {

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS messages (
  id INTEGER PRIMARY KEY,
  kind TEXT NOT NULL,
  received_ms INTEGER NOT NULL,
  uguid TEXT, lcode TEXT, scene_name TEXT, platform TEXT,
  step_no INTEGER, step_detail TEXT, report_code TEXT, report_str TEXT);
CREATE INDEX IF NOT EXISTS messages_kind_report ON messages(kind, report_code, report_str);
CREATE INDEX IF NOT EXISTS messages_kind_scene ON messages(kind, scene_name);
)";

// Owns one prepared statement, kept for the life of its connection and reused. A run goes Reset,
// bind, Step; parameters count from 1 and result columns from 0. It must be destroyed before its
// connection is closed.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite: cannot prepare a statement: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Reset() {
        // A statement in the middle of a run refuses new bindings until it is reset, and a reset
        // alone keeps the old values, so both calls are needed.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // Resets again when the caller is done: a statement left on a row would hold its read
    // transaction open, and later reads would see the store as it was then.
    struct Use {
        Statement& s;
        explicit Use(Statement& st) : s(st) { s.Reset(); }
        ~Use() { s.Reset(); }
        Statement* operator->() { return &s; }
    };
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so v may be a temporary, as when Append
    // passes KindName.
    void Text(int i, const std::string& v) { sqlite3_bind_text(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT); }
    // An empty value the kind carries is stored as '', an absent one as NULL.
    void TextOrNull(int i, bool present, const std::string& v) {
        if (present)
            Text(i, v);
        else
            sqlite3_bind_null(stmt_, i);
    }
    void Int(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    // True while there is a row.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    std::string ColText(int i) const {
        // The text is fetched before its length, because fetching it may convert the value and
        // change its size. NULL gives an empty string.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return p ? std::string(p, std::size_t(sqlite3_column_bytes(stmt_, i))) : std::string();
    }
    std::int64_t ColInt(int i) const { return sqlite3_column_int64(stmt_, i); }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of a connection, so one may serve a single
// thread at a time: readMutex_ sees to that for the reader, and calls to Append must not overlap.
sqlite3* OpenConnection(const std::string& path, bool create) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still returns a handle that holds the error, so the text is copied
        // first and the handle then closed.
        std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError("sqlite: cannot open " + path + ": " + why);
    }
    // Wait up to 10000 ms for a lock held by another connection before failing as busy.
    sqlite3_busy_timeout(db, 10000);
    return db;
}

void Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw StoreError("sqlite: " + why);
    }
}

class SqliteStore final : public Store {
  public:
    // The first open stands outside the try because nothing is held if it throws. After that a
    // throw must go through Close, since the destructor does not run for a half-built object.
    explicit SqliteStore(std::string path) : path_(std::move(path)) {
        writer_ = OpenConnection(path_, true);
        try {
            // WAL lets the reader see the last committed state while Append writes. FULL syncs the
            // log at each commit, so that a stored batch outlasts a power cut.
            Exec(writer_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
            Exec(writer_, kSchema);
            // The file and table must exist by now: this connection may not create the file, and
            // preparing its statements looks up the table.
            reader_ = OpenConnection(path_, false);
            insert_ = std::make_unique<Statement>(
                writer_,
                "INSERT INTO messages (kind, received_ms, uguid, lcode, scene_name, platform, step_no, "
                "step_detail, report_code, report_str) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
            // IMMEDIATE takes the write lock up front, so a wait for another writer happens at
            // BEGIN and not in the middle of a batch.
            begin_ = std::make_unique<Statement>(writer_, "BEGIN IMMEDIATE");
            commit_ = std::make_unique<Statement>(writer_, "COMMIT");
            rollback_ = std::make_unique<Statement>(writer_, "ROLLBACK");
            countKinds_ = std::make_unique<Statement>(reader_, "SELECT kind, COUNT(*) FROM messages GROUP BY kind");
            countReports_ = std::make_unique<Statement>(
                reader_, "SELECT report_code, COUNT(*) FROM messages WHERE kind = 'sreport' GROUP BY report_code");
            installs_ = std::make_unique<Statement>(
                reader_, "SELECT COUNT(DISTINCT uguid) FROM messages WHERE kind = 'init' AND uguid <> ''");
            // The division gives whole seconds: 86399999 ms becomes 86399 s and counts for
            // 1970-01-01, 86400000 ms for 1970-01-02. The inner query picks the newest days, the
            // outer one lists them oldest first.
            days_ = std::make_unique<Statement>(
                reader_,
                "SELECT * FROM (SELECT strftime('%Y-%m-%d', received_ms / 1000, 'unixepoch') AS day, COUNT(*) "
                "FROM messages WHERE kind = 'gamesession' GROUP BY day ORDER BY day DESC LIMIT ?1) "
                "ORDER BY day");
            scenes_ = std::make_unique<Statement>(
                reader_,
                "SELECT scene_name, COUNT(*) AS n FROM messages WHERE kind = 'live' GROUP BY scene_name "
                "ORDER BY n DESC, scene_name LIMIT ?1");
            reportsOf_ = std::make_unique<Statement>(
                reader_,
                "SELECT report_str, COUNT(*) AS n FROM messages WHERE kind = 'sreport' AND report_code = ?1 "
                "GROUP BY report_str ORDER BY n DESC, report_str LIMIT ?2");
            messagesOf_ = std::make_unique<Statement>(
                reader_,
                "SELECT received_ms, uguid, lcode, scene_name, platform, step_no, step_detail, report_code, "
                "report_str FROM messages WHERE kind = ?1 ORDER BY id");
        } catch (...) {
            Close();
            throw;
        }
    }
    ~SqliteStore() override { Close(); }

    // A batch is one transaction: its rows become visible together at COMMIT, or none is kept.
    void Append(std::span<const Message> batch) override {
        // Outside the try: if BEGIN fails there is no transaction to roll back.
        Run(*begin_);
        try {
            for (const Message& m : batch) {
                Statement& s = *insert_;
                s.Reset();
                s.Text(1, KindName(m.kind));
                s.Int(2, m.receivedMs);
                s.TextOrNull(3, KindCarries(m.kind, "UGUID"), m.uguid);
                s.TextOrNull(4, KindCarries(m.kind, "LCODE"), m.lcode);
                s.TextOrNull(5, KindCarries(m.kind, "SCENE_NAME"), m.sceneName);
                s.TextOrNull(6, KindCarries(m.kind, "RPLATFORM"), m.platform);
                // Left unbound for other kinds, the parameter is NULL because Reset cleared the
                // value of the previous message.
                if (m.kind == MessageKind::Step) s.Int(7, m.stepNo);
                s.TextOrNull(8, m.kind == MessageKind::Step, m.stepDetail);
                s.TextOrNull(9, m.kind == MessageKind::Report, m.reportCode);
                s.TextOrNull(10, m.kind == MessageKind::Report, m.reportStr);
                s.Step();
            }
            Run(*commit_);
        } catch (...) {
            rollback_->Reset();
            try {
                rollback_->Step();
            } catch (...) {
                // The failed transaction may already be gone; the store stays usable either way.
            }
            throw;
        }
    }

    Summary ReadSummary() override {
        // The lock is declared first and so released last, after each Use has reset its statement.
        std::lock_guard lock(readMutex_);
        Summary s;
        for (MessageKind k : kAllKinds) s.kinds[KindName(k)] = 0;
        Statement::Use kinds(*countKinds_);
        while (kinds->Step()) s.kinds[kinds->ColText(0)] = kinds->ColInt(1);
        Statement::Use reports(*countReports_);
        while (reports->Step()) s.reports[reports->ColText(0)] = reports->ColInt(1);
        return s;
    }

    DashboardFigures ReadDashboard() override {
        std::lock_guard lock(readMutex_);
        DashboardFigures f;
        {
            Statement::Use installs(*installs_);
            if (installs->Step()) f.installs = installs->ColInt(0);
        }
        {
            Statement::Use days(*days_);
            // Values are bound after the Use is made, because its Reset clears the bindings.
            days->Int(1, kDashboardRows);
            f.sessionsPerDay = Rows(days.s);
        }
        {
            Statement::Use scenes(*scenes_);
            scenes->Int(1, kDashboardRows);
            f.scenes = Rows(scenes.s);
        }
        f.maps = ReportsOf("LOMAP");
        f.cars = ReportsOf("BUYCAR");
        f.events = ReportsOf("ENDEVNT");
        return f;
    }

    std::vector<Message> ReadMessages(MessageKind kind) override {
        std::lock_guard lock(readMutex_);
        std::vector<Message> out;
        Statement::Use use(*messagesOf_);
        Statement& s = use.s;
        std::string name = KindName(kind);
        s.Text(1, name);
        while (s.Step()) {
            Message m;
            m.kind = kind;
            m.receivedMs = s.ColInt(0);
            m.uguid = s.ColText(1);
            m.lcode = s.ColText(2);
            m.sceneName = s.ColText(3);
            m.platform = s.ColText(4);
            // NULL reads as 0 here and as an empty string in the text columns, the defaults of
            // Message.
            m.stepNo = s.ColInt(5);
            m.stepDetail = s.ColText(6);
            m.reportCode = s.ColText(7);
            m.reportStr = s.ColText(8);
            out.push_back(std::move(m));
        }
        return out;
    }

    std::string Describe() const override { return "sqlite " + path_; }

  private:
    static void Run(Statement& s) {
        s.Reset();
        s.Step();
    }
    // Reads on from where the statement stands: the caller must have reset and bound it, and the
    // caller's Use resets it afterwards.
    static std::vector<NamedCount> Rows(Statement& s) {
        std::vector<NamedCount> out;
        while (s.Step()) out.push_back({s.ColText(0), s.ColInt(1)});
        return out;
    }
    std::vector<NamedCount> ReportsOf(const std::string& code) {
        Statement::Use reports(*reportsOf_);
        reports->Text(1, code);
        reports->Int(2, kDashboardRows);
        return Rows(reports.s);
    }
    // Called by the destructor and by a constructor that failed midway, so it copes with null
    // statements and connections. Statements go first: sqlite3_close refuses a connection that
    // still has some, and as members they would be destroyed only after the destructor's body.
    void Close() {
        for (auto* s : {&insert_, &begin_, &commit_, &rollback_, &countKinds_, &countReports_, &installs_, &days_,
                        &scenes_, &reportsOf_, &messagesOf_})
            s->reset();
        sqlite3_close(reader_);
        sqlite3_close(writer_);
        reader_ = writer_ = nullptr;
    }

    std::string path_;
    sqlite3* writer_ = nullptr;
    sqlite3* reader_ = nullptr;
    // Guards reader_ and the statements prepared on it.
    std::mutex readMutex_;
    std::unique_ptr<Statement> insert_, begin_, commit_, rollback_;
    std::unique_ptr<Statement> countKinds_, countReports_, installs_, days_, scenes_, reportsOf_, messagesOf_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

}  // namespace service
