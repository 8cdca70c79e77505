// The PostgreSQL store: the same table as the SQLite store, a writing connection used by Append and
// a reading connection shared by the readers under a lock. A connection that broke is reset (and its
// statements prepared again) on its next use.
#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <type_traits>
#include <span>
#include <vector>

#include "service/Store.h"

namespace service {

namespace {

// IF NOT EXISTS lets the script run at each start. Sent in one PQexec, its commands share one
// implicit transaction, so a failure leaves no half-made schema.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS messages (
  id BIGSERIAL PRIMARY KEY,
  kind TEXT NOT NULL,
  received_ms BIGINT NOT NULL,
  uguid TEXT, lcode TEXT, scene_name TEXT, platform TEXT,
  step_no BIGINT, step_detail TEXT, report_code TEXT, report_str TEXT);
CREATE INDEX IF NOT EXISTS messages_kind_report ON messages(kind, report_code, report_str);
CREATE INDEX IF NOT EXISTS messages_kind_scene ON messages(kind, scene_name);
)";

// Several services may start at once on one database; the schema is made under a lock of its own.
constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(7405123)";
// The lock belongs to the session, not to a transaction, and the writing session stays open.
// Without this unlock another service would wait at its own lock for as long as this one runs.
constexpr const char* kSchemaUnlock = "SELECT pg_advisory_unlock(7405123)";

struct StatementText {
    const char* name;
    const char* sql;
    int params;
};

// A whole batch is one statement: each column goes as one array parameter, unnested in order.
constexpr StatementText kWriterStatements[] = {
    {"insert",
     "INSERT INTO messages (kind, received_ms, uguid, lcode, scene_name, platform, step_no, step_detail, "
     "report_code, report_str) SELECT k, r, u, l, s, p, sn, sd, rc, rs FROM unnest($1::text[], $2::bigint[], "
     "$3::text[], $4::text[], $5::text[], $6::text[], $7::bigint[], $8::text[], $9::text[], $10::text[]) "
     "WITH ORDINALITY AS t(k, r, u, l, s, p, sn, sd, rc, rs, n) ORDER BY n",
     10},
};

// Appends one element to an array literal: NULL, or the value quoted with '"' and '\\' escaped.
void AddElement(std::string& array, const std::string* value) {
    // The caller starts the array as "{", so a size above 1 means an element is already there. An
    // empty string adds two quotes and so counts as an element too.
    array += array.size() > 1 ? "," : "";
    if (!value) {
        // Unquoted NULL is the SQL null, while a value that reads NULL is quoted below and stays
        // text.
        array += "NULL";
        return;
    }
    array += '"';
    for (char c : *value) {
        // The value a"b\c goes out as "a\"b\\c" and is read back as the same five characters.
        // Commas and braces need no escape inside the quotes.
        if (c == '"' || c == '\\') array += '\\';
        array += c;
    }
    array += '"';
}

// The inner query of days takes the newest days and the outer one puts them oldest first: with a
// limit of 2 and days 01, 02 and 03 the result is 02, 03. Equal counts are ordered by name in byte
// order through COLLATE "C", whatever the database's own collation.
constexpr StatementText kReaderStatements[] = {
    {"count_kinds", "SELECT kind, COUNT(*) FROM messages GROUP BY kind", 0},
    {"count_reports", "SELECT report_code, COUNT(*) FROM messages WHERE kind = 'sreport' GROUP BY report_code", 0},
    {"installs", "SELECT COUNT(DISTINCT uguid) FROM messages WHERE kind = 'init' AND uguid <> ''", 0},
    {"days",
     "SELECT day, n FROM (SELECT to_char(to_timestamp(received_ms / 1000) AT TIME ZONE 'UTC', 'YYYY-MM-DD') AS "
     "day, COUNT(*) AS n FROM messages WHERE kind = 'gamesession' GROUP BY day ORDER BY day DESC LIMIT "
     "$1::bigint) AS recent ORDER BY day",
     1},
    {"scenes",
     "SELECT scene_name, COUNT(*) AS n FROM messages WHERE kind = 'live' GROUP BY scene_name "
     "ORDER BY n DESC, scene_name COLLATE \"C\" LIMIT $1::bigint",
     1},
    {"reports_of",
     "SELECT report_str, COUNT(*) AS n FROM messages WHERE kind = 'sreport' AND report_code = $1 "
     "GROUP BY report_str ORDER BY n DESC, report_str COLLATE \"C\" LIMIT $2::bigint",
     2},
    {"messages_of",
     "SELECT received_ms, uguid, lcode, scene_name, platform, step_no, step_detail, report_code, report_str "
     "FROM messages WHERE kind = $1 ORDER BY id",
     1},
};

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Owns one PGresult and clears it on destruction; copying is off because two owners would clear it
// twice.
class Result {
  public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    // Throws unless the statement ended as expected.
    void Expect(ExecStatusType status) const {
        // libpq returns a null result when it could not make one, for instance out of memory; that
        // counts as a failure with a text of its own.
        if (r_ && PQresultStatus(r_) == status) return;
        throw StoreError("postgres: " + Trimmed(r_ ? PQresultErrorMessage(r_) : "no result"));
    }
    int rows() const { return PQntuples(r_); }
    std::string Text(int row, int col) const {
        // NULL comes back as an empty string, so a column the kind does not carry reads like one
        // stored empty.
        if (PQgetisnull(r_, row, col)) return {};
        return std::string(PQgetvalue(r_, row, col), std::size_t(PQgetlength(r_, row, col)));
    }
    long long Int(int row, int col) const {
        return PQgetisnull(r_, row, col) ? 0 : std::strtoll(PQgetvalue(r_, row, col), nullptr, 10);
    }

  private:
    PGresult* r_;
};

// One session with its own prepared statements. The constructor only connects; Ready must come
// before Run, as it prepares the names Run uses. Two threads may not use a PGconn at once, so
// callers keep their uses apart.
class Connection {
  public:
    Connection(const std::string& conninfo, std::span<const StatementText> statements)
        : statements_(statements.begin(), statements.end()) {
        conn_ = PQconnectdb(conninfo.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message lives inside the connection, so it is copied before PQfinish frees it.
            // The destructor does not run when a constructor throws, hence the explicit PQfinish.
            std::string why = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw StoreError("postgres: cannot connect: " + Trimmed(why));
        }
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    }
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Resets a broken connection and prepares the statements once per session.
    void Ready() {
        // PQstatus tells only what libpq has noticed: a connection the server dropped while idle
        // still looks good here, and the loss shows when the next statement fails.
        if (PQstatus(conn_) != CONNECTION_OK) {
            PQreset(conn_);
            // Prepared statements belong to the server session, and a reset opens a new one.
            prepared_ = false;
            if (PQstatus(conn_) != CONNECTION_OK)
                throw StoreError("postgres: connection lost: " + Trimmed(PQerrorMessage(conn_)));
        }
        if (prepared_) return;
        for (const StatementText& s : statements_) Result(PQprepare(conn_, s.name, s.sql, s.params, nullptr)).Expect(PGRES_COMMAND_OK);
        prepared_ = true;
    }

    void Exec(const char* sql, ExecStatusType expect = PGRES_COMMAND_OK) { Result(PQexec(conn_, sql)).Expect(expect); }

    // Runs a prepared statement; a null pointer is SQL NULL.
    std::unique_ptr<Result> Run(const char* name, std::span<const char* const> values,
                                ExecStatusType expect = PGRES_TUPLES_OK) {
        // The null arrays mean that parameters are terminated text, and the final 0 asks for text
        // results, which Int relies on.
        auto r = std::make_unique<Result>(
            PQexecPrepared(conn_, name, int(values.size()), values.data(), nullptr, nullptr, 0));
        r->Expect(expect);
        return r;
    }

    bool broken() const { return PQstatus(conn_) != CONNECTION_OK; }

    // user@host:port/database, for the start-up line.
    std::string Where() const {
        return std::string(PQuser(conn_)) + "@" + PQhost(conn_) + ":" + PQport(conn_) + "/" + PQdb(conn_);
    }

  private:
    PGconn* conn_ = nullptr;
    std::vector<StatementText> statements_;
    bool prepared_ = false;
};

std::vector<NamedCount> Rows(const Result& r) {
    std::vector<NamedCount> out;
    for (int i = 0; i < r.rows(); ++i) out.push_back({r.Text(i, 0), r.Int(i, 1)});
    return out;
}

class PostgresStore final : public Store {
  public:
    explicit PostgresStore(const std::string& conninfo)
        : writer_(conninfo, kWriterStatements), reader_(conninfo, kReaderStatements) {
        writer_.Exec(kSchemaLock, PGRES_TUPLES_OK);
        try {
            writer_.Exec(kSchema);
        } catch (...) {
            writer_.Exec(kSchemaUnlock, PGRES_TUPLES_OK);
            throw;
        }
        writer_.Exec(kSchemaUnlock, PGRES_TUPLES_OK);
        where_ = writer_.Where();
    }

    // Append takes no lock, so calls must not overlap. A failed insert throws and is not retried:
    // if the connection broke, the batch may have been committed before the answer was lost, and a
    // second try could store it twice.
    void Append(std::span<const Message> batch) override {
        if (batch.empty()) return;
        writer_.Ready();
        // One array literal per column, in the order $1 to $10. An Init followed by a Step with
        // number 3 makes the kind column {"init","step"} and the step number column {NULL,"3"}.
        std::string columns[10];
        for (std::string& c : columns) c = "{";
        for (const Message& m : batch) {
            // The values array below holds pointers, so these texts are named locals that last
            // until AddElement has copied them.
            std::string received = std::to_string(m.receivedMs), stepNo = std::to_string(m.stepNo);
            bool step = m.kind == MessageKind::Step, report = m.kind == MessageKind::Report;
            auto text = [&](bool present, const std::string& v) { return present ? &v : nullptr; };
            const std::string kind = KindName(m.kind);
            const std::string* values[] = {&kind,
                                           &received,
                                           text(KindCarries(m.kind, "UGUID"), m.uguid),
                                           text(KindCarries(m.kind, "LCODE"), m.lcode),
                                           text(KindCarries(m.kind, "SCENE_NAME"), m.sceneName),
                                           text(KindCarries(m.kind, "RPLATFORM"), m.platform),
                                           text(step, stepNo),
                                           text(step, m.stepDetail),
                                           text(report, m.reportCode),
                                           text(report, m.reportStr)};
            // Absent values are added as NULL; skipping one would shift the later values of that
            // column onto the wrong messages.
            for (int i = 0; i < 10; ++i) AddElement(columns[i], values[i]);
        }
        const char* params[10];
        for (int i = 0; i < 10; ++i) {
            columns[i] += '}';
            params[i] = columns[i].c_str();
        }
        // One statement is one transaction: the batch is stored whole or not at all.
        writer_.Run("insert", params, PGRES_COMMAND_OK);
    }

    Summary ReadSummary() override {
        return Read([&] { return Summarise(); });
    }
    DashboardFigures ReadDashboard() override {
        return Read([&] { return Dashboard(); });
    }
    std::vector<Message> ReadMessages(MessageKind kind) override {
        return Read([&] { return MessagesOf(kind); });
    }

    std::string Describe() const override { return "postgres " + where_; }

  private:
    // Reads change nothing, so one cut off by a lost connection is tried once more on a new one.
    template <class F>
    std::invoke_result_t<F> Read(F f) {
        std::lock_guard lock(readMutex_);
        try {
            reader_.Ready();
            return f();
        } catch (const StoreError&) {
            // An error on a live connection, such as a refused statement, would come back again,
            // so it goes to the caller.
            if (!reader_.broken()) throw;
        }
        // Ready resets the connection and prepares again. f starts over with fresh local results,
        // so nothing is counted twice; a second failure is thrown.
        reader_.Ready();
        return f();
    }

    Summary Summarise() {
        Summary s;
        // GROUP BY gives no row for a kind without messages, so each known kind starts at 0.
        for (MessageKind k : kAllKinds) s.kinds[KindName(k)] = 0;
        auto kinds = reader_.Run("count_kinds", {});
        for (int i = 0; i < kinds->rows(); ++i) s.kinds[kinds->Text(i, 0)] = kinds->Int(i, 1);
        auto reports = reader_.Run("count_reports", {});
        for (int i = 0; i < reports->rows(); ++i) s.reports[reports->Text(i, 0)] = reports->Int(i, 1);
        return s;
    }

    // The statements share no transaction, so a batch stored between them may show in a later
    // figure and not in an earlier one.
    DashboardFigures Dashboard() {
        DashboardFigures f;
        std::string limit = std::to_string(kDashboardRows);
        const char* limitOnly[] = {limit.c_str()};
        // COUNT without GROUP BY yields one row even on an empty table, so row 0 exists.
        f.installs = reader_.Run("installs", {})->Int(0, 0);
        f.sessionsPerDay = Rows(*reader_.Run("days", limitOnly));
        f.scenes = Rows(*reader_.Run("scenes", limitOnly));
        auto reportsOf = [&](const char* code) {
            const char* values[] = {code, limit.c_str()};
            return Rows(*reader_.Run("reports_of", values));
        };
        f.maps = reportsOf("LOMAP");
        f.cars = reportsOf("BUYCAR");
        f.events = reportsOf("ENDEVNT");
        return f;
    }

    std::vector<Message> MessagesOf(MessageKind kind) {
        const char* values[] = {KindName(kind)};
        auto r = reader_.Run("messages_of", values);
        std::vector<Message> out;
        out.reserve(std::size_t(r->rows()));
        for (int i = 0; i < r->rows(); ++i) {
            Message m;
            m.kind = kind;
            // Column numbers follow the SELECT list of messages_of. NULL reads as 0 or an empty
            // string, the defaults of Message.
            m.receivedMs = r->Int(i, 0);
            m.uguid = r->Text(i, 1);
            m.lcode = r->Text(i, 2);
            m.sceneName = r->Text(i, 3);
            m.platform = r->Text(i, 4);
            m.stepNo = r->Int(i, 5);
            m.stepDetail = r->Text(i, 6);
            m.reportCode = r->Text(i, 7);
            m.reportStr = r->Text(i, 8);
            out.push_back(std::move(m));
        }
        return out;
    }

    Connection writer_;
    Connection reader_;
    std::mutex readMutex_;
    // Copied at construction, so Describe does not touch the connection Append may be using.
    std::string where_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo) {
    return std::make_unique<PostgresStore>(conninfo);
}

}  // namespace service
