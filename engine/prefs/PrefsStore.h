#pragma once
// The persistent key-value preferences store: ints, floats and strings under string keys, in one
// SQLite file (WAL journal, full sync), so a process that dies at any moment keeps every write it had
// been told was done, and the file always opens again.
//
// Writes go to the file in order on the store's own writer thread, each batch in one transaction.
// A set, a delete or Commit waits for that transaction, so it is done (on disk) when it returns, as
// always. CommitInBackground returns at once: the store reads the batch back from then on, but it is
// done only once a later Flush (or any later waiting write, which commits after it) has returned. A
// process killed before that may lose such a batch, whole and only after every earlier write; never
// half of one. Other stores on the file see a write once it is committed.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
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
    struct Op;

  public:
    // Writes that belong together: they reach the file in one transaction, all or none.
    class Batch {
      public:
        void SetInt(std::string_view key, int32_t value);
        void SetFloat(std::string_view key, float value);
        void SetString(std::string_view key, std::string_view value);
        void Delete(std::string_view key);
        bool empty() const { return ops_.empty(); }

      private:
        friend class PrefsStore;
        std::vector<Op> ops_;
    };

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

    // A set replaces whatever the key held, of any type. Each waits until it is on disk; PrefsError
    // when it cannot be written (it then changed nothing).
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // Returns whether the key was there.
    bool Delete(std::string_view key);
    void DeleteAll();

    // The batch's writes in one transaction, waited for like a single set.
    void Commit(Batch batch);
    // The batch's writes in one transaction, without waiting (see the top of this file).
    void CommitInBackground(Batch batch);
    // Waits until every write made so far is on disk. PrefsError, once, when a background batch
    // could not be written since the last Flush; its values then read as they were before it.
    void Flush();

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
    struct Op {
        enum class Kind { Set, Delete, DeleteAll } kind;
        std::string key;
        Row row;
    };
    // What a waiting write hears back from the writer thread.
    struct Outcome {
        bool done = false;
        bool changed = false;  // a delete found its key
        std::string error;
    };
    struct Pending {
        uint64_t seq;
        std::vector<Op> ops;
        std::shared_ptr<Outcome> outcome;  // null for a background batch
    };
    // A write not yet on disk, as reads see it; no row: deleted.
    struct Overlaid {
        uint64_t seq;
        std::optional<Row> row;
    };

    std::optional<Row> Load(std::string_view key);
    std::optional<Row> LoadFromFile(std::string_view key);
    void Set(std::string_view key, Row row);
    std::shared_ptr<Outcome> Enqueue(std::vector<Op> ops, bool wait);
    const Outcome& Wait(const std::shared_ptr<Outcome>& outcome);
    void WriterLoop();
    void Apply(const Op& op, bool& changed);
    [[noreturn]] void Fail(sqlite3* db, const char* what);
    void Exec(sqlite3* db, const char* sql);
    sqlite3_stmt* Prepare(sqlite3* db, const char* sql);
    sqlite3* OpenConnection();

    std::string path_;
    // Reads, on their own connection so that they never wait for the writer's sync.
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
    // The writer thread's connection.
    sqlite3* writer_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;

    // Writes queued or in flight, newest per key; a pending DeleteAll hides the file's rows. Taken
    // before mutex_ when both are needed.
    std::mutex viewMutex_;
    std::unordered_map<std::string, Overlaid> overlay_;
    uint64_t clearedSeq_ = 0;

    std::mutex queueMutex_;
    std::condition_variable queued_, written_;
    std::deque<Pending> queue_;
    uint64_t nextSeq_ = 1;
    uint64_t writtenSeq_ = 0;  // every batch up to this one has been tried
    std::string backgroundError_;
    bool stopping_ = false;
    std::thread writerThread_;
};

}  // namespace engine
