#pragma once
// Where the service keeps what the game sent: one interface, kept in SQLite (one machine) or in
// PostgreSQL (several service processes sharing one database). Statements are prepared once and take
// every value as a parameter.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "service/Message.h"

namespace service {

class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Stored messages per kind (every kind present, 0 when none) and reports per code.
struct Summary {
    std::map<std::string, long long> kinds;
    std::map<std::string, long long> reports;
};

struct NamedCount {
    std::string name;
    long long count = 0;
    bool operator==(const NamedCount&) const = default;
};

// What the dashboard shows. Lists are largest first (days: oldest first), each at most kDashboardRows.
struct DashboardFigures {
    long long installs = 0;  // distinct install identifiers that sent an init
    std::vector<NamedCount> sessionsPerDay;  // "YYYY-MM-DD" (UTC) -> sessions started
    std::vector<NamedCount> scenes;          // live messages per scene name
    std::vector<NamedCount> maps;            // "LOMAP" reports per map
    std::vector<NamedCount> cars;            // "BUYCAR" reports per car
    std::vector<NamedCount> events;          // "ENDEVNT" reports per game mode
};
inline constexpr int kDashboardRows = 60;

class Store {
  public:
    virtual ~Store() = default;
    // Stores the messages in one transaction: all of them, or none and a StoreError. Called by one
    // thread at a time.
    virtual void Append(std::span<const Message> batch) = 0;
    // Reads may run on any thread, beside Append.
    virtual Summary ReadSummary() = 0;
    virtual DashboardFigures ReadDashboard() = 0;
    // Every stored message of a kind, in the order stored.
    virtual std::vector<Message> ReadMessages(MessageKind kind) = 0;
    // "sqlite /path/service.sqlite": what the store is, for the start-up line (never a password).
    virtual std::string Describe() const = 0;
};

// SQLite in one file, created when missing. Writes are durable when Append returns.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path);
// PostgreSQL through a libpq connection string ("host=... port=... dbname=..."); a password belongs in
// PGPASSWORD or a password file, not in the string. The table is created when missing.
std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo);

}  // namespace service
