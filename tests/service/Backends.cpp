/*
 * Gives each maker storage of its own: a SQLite file in its temporary folder, or a uniquely named
 * schema on a running PostgreSQL server. The constructor either creates the schema or records why
 * the backend cannot run. The connection string it builds carries the schema name twice, as search
 * path and as application name: Make and ServiceArguments hand that string out, and CutConnections
 * finds sessions by the name. The destructor drops the schema with all it holds.
 */
#include "service/Backends.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace servicetest {

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    std::string t = s.str();
    while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
    return t;
}

void Admin(const std::string& conninfo, const std::string& sql) {
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the text PQerrorMessage points into; the result's
        // message below is copied before PQclear for the same reason.
        std::string why = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("test postgres: " + why);
    }
    PGresult* r = PQexec(c, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    std::string why = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error("test postgres: " + why);
}

}  // namespace

StoreMaker::StoreMaker(std::string backend) : backend_(std::move(backend)) {
    if (backend_ != "postgres") return;
    const char* stateFile = std::getenv("RUTMARK_TEST_POSTGRES");
    if (!stateFile) {
        unavailable_ = "RUTMARK_TEST_POSTGRES is not set: run through ctest, which starts the test server";
        return;
    }
    std::filesystem::path state(stateFile);
    if (std::filesystem::exists(state / "missing")) {
        unavailable_ = ReadAll(state / "missing");
        return;
    }
    adminConninfo_ = ReadAll(state / "conninfo");
    if (adminConninfo_.empty()) throw std::runtime_error("the test postgres server did not start: no " +
                                                         (state / "conninfo").string());
    static std::atomic<int> counter{0};
    // The process id separates test processes running side by side and the counter separates
    // makers within one: process 4711 gets t4711_0, then t4711_1.
    schema_ = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    Admin(adminConninfo_, "CREATE SCHEMA " + schema_);
    conninfo_ = adminConninfo_ + " application_name=" + schema_ + " options='-c search_path=" + schema_ + "'";
}

StoreMaker::~StoreMaker() {
    // Empty for SQLite and for an unavailable server, where no schema was created.
    if (schema_.empty()) return;
    try {
        Admin(adminConninfo_, "DROP SCHEMA " + schema_ + " CASCADE");
    } catch (...) {
        // The server goes away with the fixture anyway.
    }
}

void StoreMaker::CutConnections() {
    Admin(adminConninfo_, "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE application_name = '" +
                              schema_ + "'");
}

std::unique_ptr<service::Store> StoreMaker::Make() {
    if (backend_ == "postgres") return service::OpenPostgresStore(conninfo_);
    return service::OpenSqliteStore(dir_.File("service.sqlite"));
}

std::vector<std::string> StoreMaker::ServiceArguments() const {
    if (backend_ == "postgres") return {"--store", "postgres", "--postgres", conninfo_};
    return {"--data", dir_.Path().string()};
}

}  // namespace servicetest
