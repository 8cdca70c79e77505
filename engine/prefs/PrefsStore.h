#pragma once
// The persistent key-value preferences store: ints, floats and strings under string keys, in one
// SQLite file. Every set is committed before it returns (WAL journal, full sync), so a process that
// dies at any moment keeps every write it was told had succeeded, and the file always opens again.
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class PrefType { Int, Float, String };

const char* PrefTypeName(PrefType type);  // "int", "float", "string"

struct PrefEntry {
    std::string key;
    std::variant<int32_t, float, std::string> value;
    PrefType Type() const { return PrefType(value.index()); }
};

class PrefsStore {
  public:
    // Opens the store at path, creating the file and its folder when missing. A file that is not a
    // preferences store (not an SQLite database, or a damaged one) raises PrefsError and is left as
    // it is.
    explicit PrefsStore(const std::string& path);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    const std::string& Path() const { return path_; }

    // A key that is absent or holds another type reads as nothing.
    std::optional<int32_t> GetInt(std::string_view key);
    std::optional<float> GetFloat(std::string_view key);
    std::optional<std::string> GetString(std::string_view key);
    std::optional<PrefType> TypeOf(std::string_view key);
    bool Has(std::string_view key) { return TypeOf(key).has_value(); }

    // A set replaces whatever the key held, of any type.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // Returns whether the key was there.
    bool Delete(std::string_view key);
    void DeleteAll();

    // Every entry, ordered by key (bytewise).
    std::vector<PrefEntry> List();

    // Folds the journal back into the main file. Writes are already durable without it.
    void Checkpoint();

  private:
    struct Row {
        PrefType type;
        int64_t number;
        std::string text;
    };
    std::optional<Row> Load(std::string_view key);
    void Store(std::string_view key, PrefType type, int64_t number, std::string_view text);
    [[noreturn]] void Fail(const char* what);
    void Exec(const char* sql);
    sqlite3_stmt* Prepare(const char* sql);

    std::string path_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
};

}  // namespace engine
