/*
 * Tests the SQLite-backed store: exact round trips, typed keys, refusal of foreign files, and what
 * remains when a writer dies or the database rejects a write. Each fixture test has a temporary
 * folder of its own and often reads through a second PrefsStore, which shows what reached the
 * file. The kill tests share KillWriterInRounds, which forks a writer, takes its acknowledgements
 * over a pipe, kills it and passes the reopened store to a check. Background batches are queued
 * with CommitInBackground and awaited with Flush.
 */
#include "engine/prefs/PrefsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "support/TempDir.h"

using engine::PrefEntry;
using engine::PrefsError;
using engine::PrefsStore;
using engine::PrefType;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the caller opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

class PrefsStoreTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir;
    // Initialised from dir, so dir has to stay declared above it.
    std::string path = dir.File("prefs.sqlite");
};

TEST_F(PrefsStoreTest, ValuesReadBackExactlyAfterReopening) {
    // Both zeros, a denormal, the infinities and a NaN with payload bits are values that a detour
    // through text or a loose conversion could alter.
    const float floats[] = {0.0f,
                            -0.0f,
                            1.5f,
                            -3.25e-38f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0x7fc00123u)};
    const int32_t ints[] = {0, -1, INT32_MIN, INT32_MAX};
    // The length 10 is given so that the string does not end at its zero byte: 3 characters, the
    // zero and 6 more.
    const std::string strings[] = {"", "plain", "Grüße, ёлка, 車", std::string("nul\0inside", 10),
                                   std::string(200000, 'x')};
    {
        PrefsStore store(path);
        for (size_t i = 0; i < std::size(floats); ++i) store.SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(ints); ++i) store.SetInt("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < std::size(strings); ++i) store.SetString("s" + std::to_string(i), strings[i]);
    }
    PrefsStore store(path);
    for (size_t i = 0; i < std::size(floats); ++i) {
        auto v = store.GetFloat("f" + std::to_string(i));
        ASSERT_TRUE(v) << i;
        // Compared as bits, because a NaN is not equal to itself while -0.0 and 0.0 compare equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(*v), std::bit_cast<uint32_t>(floats[i])) << i;
    }
    for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(store.GetInt("i" + std::to_string(i)), ints[i]);
    for (size_t i = 0; i < std::size(strings); ++i)
        EXPECT_EQ(store.GetString("s" + std::to_string(i)), strings[i]);
}

TEST_F(PrefsStoreTest, AKeyHoldsOneTypeAndOtherTypesReadAsAbsent) {
    PrefsStore store(path);
    EXPECT_FALSE(store.Has("k"));
    EXPECT_FALSE(store.GetInt("k"));
    store.SetInt("k", 7);
    EXPECT_EQ(store.TypeOf("k"), PrefType::Int);
    EXPECT_FALSE(store.GetFloat("k"));
    EXPECT_FALSE(store.GetString("k"));
    // Setting another type replaces the value, so the integer is gone rather than kept beside the
    // string.
    store.SetString("k", "seven");
    EXPECT_FALSE(store.GetInt("k"));
    EXPECT_EQ(store.GetString("k"), "seven");
    // Keys are exact: case and trailing spaces matter.
    EXPECT_FALSE(store.Has("K"));
    EXPECT_FALSE(store.Has("k "));
}

TEST_F(PrefsStoreTest, ListDeleteAndDeleteAll) {
    PrefsStore store(path);
    store.SetString("b", "two");
    store.SetFloat("a", 0.5f);
    store.SetInt("c", 3);
    // Written as b, a, c and listed as a, b, c: the order is by key, not by time of writing.
    auto all = store.List();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "a");
    EXPECT_EQ(all[0].Type(), PrefType::Float);
    EXPECT_EQ(std::get<float>(all[0].value), 0.5f);
    EXPECT_EQ(all[1].key, "b");
    EXPECT_EQ(std::get<std::string>(all[1].value), "two");
    EXPECT_EQ(all[2].key, "c");
    EXPECT_EQ(std::get<int32_t>(all[2].value), 3);

    EXPECT_TRUE(store.Delete("b"));
    // The result tells whether there was something to delete, so the second call gives false.
    EXPECT_FALSE(store.Delete("b"));
    EXPECT_EQ(store.List().size(), 2u);
    store.DeleteAll();
    EXPECT_TRUE(store.List().empty());
}

TEST_F(PrefsStoreTest, CreatesMissingFoldersAndUsesTheWalJournal) {
    std::string nested = dir.File("a/b/prefs.sqlite");
    {
        PrefsStore store(nested);
        store.SetInt("x", 1);
        // Checked while the store is open, because SQLite normally removes the -wal file when the
        // last connection closes.
        EXPECT_TRUE(std::filesystem::exists(nested + "-wal"));
    }
    // The file header is 16 bytes including its final zero, so the length is given to keep that
    // zero in the comparison.
    EXPECT_EQ(ReadAll(nested).substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(PrefsStore(nested).GetInt("x"), 1);
}

// Files that are not stores are refused with a message naming them, and not a byte of them changes.
TEST_F(PrefsStoreTest, ForeignOrDamagedFilesAreRefusedAndLeftUnchanged) {
    std::string damaged;
    {
        PrefsStore store(path);
        for (int i = 0; i < 200; ++i)
            store.SetString("key" + std::to_string(i), std::string(300, char('a' + i % 26)));
    }
    damaged = ReadAll(path);
    ASSERT_GT(damaged.size(), 8192u);
    // The damage begins at byte 4096, so the SQLite header is intact and the file still looks like
    // a database at first sight.
    for (size_t i = 4096; i < damaged.size(); i += 7) damaged[i] = char(0x5a);

    const std::pair<const char*, std::string> cases[] = {
        {"text", "coins=50000\n"},
        {"short", "SQLite"},
        {"binary", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(5000, '\x01')},
        {"damaged", damaged},
    };
    for (auto& [name, bytes] : cases) {
        std::string file = dir.File(std::string(name) + ".sqlite");
        WriteAll(file, bytes);
        try {
            PrefsStore store(file);
            ADD_FAILURE() << name << " opened";
        } catch (const PrefsError& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
        // Compares the whole content, so even a refused open that only touched the header would be
        // noticed.
        EXPECT_EQ(ReadAll(file), bytes) << name;
    }
}

// A writer killed with SIGKILL at a random point of its write loop, in rounds: each round's child runs
// write(store, i) for i = first, first + 1, ... and tells the parent i once it counts as done; after the
// kill, check(store, lastAcked) looks at what the file kept.
template <class Write, class Check>
void KillWriterInRounds(const std::string& path, Write write, Check check) {
    // A fixed seed repeats the same stopping counts and delays on every run, though process
    // scheduling still varies.
    std::mt19937 rng(20240611);
    // Kept across rounds: each new child continues at lastAcked + 1, and each check covers the
    // writes of all rounds so far.
    int lastAcked = -1;
    for (int round = 0; round < 6; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child leaves only through _exit or the signal. Returning from here would let it run
        // the remaining tests a second time.
        if (pid == 0) {
            close(fds[0]);
            try {
                PrefsStore store(path);
                for (int i = lastAcked + 1;; ++i) {
                    write(store, i);
                    // Sent only after write has returned, so each number the parent reads stands
                    // for a finished iteration.
                    if (::write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
                }
            } catch (...) {
                _exit(4);
            }
        }
        // The parent must drop its copy of the write end, or the read loop after the kill would
        // never see the end of the pipe.
        close(fds[1]);
        int stopAfter = std::uniform_int_distribution<int>(3, 40)(rng);
        int got = 0, v;
        while (got < stopAfter && read(fds[0], &v, sizeof v) == sizeof v) {
            lastAcked = v;
            ++got;
        }
        // A delay of up to 3 ms after the last counted acknowledgement lets the kill land at
        // different places within an iteration.
        usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
        kill(pid, SIGKILL);
        while (read(fds[0], &v, sizeof v) == sizeof v) lastAcked = v;  // acks sent before the kill landed
        close(fds[0]);
        int status = 0;
        // The child has to be gone before the file is opened again, so the check sees a dead
        // writer and not a running one.
        waitpid(pid, &status, 0);
        // A writer that failed would have left with code 3 or 4; only death by signal makes the
        // round meaningful.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own, status " << status;

        // Destroyed at the end of each round, so this connection is not carried into the next
        // fork.
        PrefsStore store(path);
        check(store, lastAcked);
        // A failed ASSERT inside check returns from check alone, so the loop has to stop here.
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Six rounds of at least 3 acknowledgements make 18 iterations counted from 0, so 17 is the
    // least expected.
    EXPECT_GT(lastAcked, 10);
}

// Every set is done when it returns.
TEST_F(PrefsStoreTest, AKilledWriterLosesNoAcknowledgedWrite) {
    KillWriterInRounds(
        path,
        [](PrefsStore& store, int i) {
            store.SetInt("n" + std::to_string(i), i);
            // 20000 to 24999 bytes make each write large enough for a kill to fall in the middle
            // of it.
            store.SetString("payload", std::string(20000 + i % 5000, char('a' + i % 26)));
            store.SetFloat("last", float(i));
        },
        [](PrefsStore& store, int lastAcked) {
            for (int i = 0; i <= lastAcked; ++i) ASSERT_EQ(store.GetInt("n" + std::to_string(i)), i);
            ASSERT_TRUE(store.GetFloat("last"));
            // May be higher than lastAcked, because the child can finish another set before it is
            // killed without having acknowledged it.
            EXPECT_GE(*store.GetFloat("last"), float(lastAcked));
            EXPECT_TRUE(store.GetString("payload"));
        });
}

// Background batches, as the car's respawn point goes: done once a later Flush or waiting set has
// returned, and never kept in part.
TEST_F(PrefsStoreTest, AKilledWriterLosesNoFlushedBackgroundBatchAndNoHalfOfOne) {
    // All nine floats hold the same i and the blob's length derives from i as well, so a batch
    // kept in part would show as values that disagree.
    auto position = [](int i) {
        PrefsStore::Batch b;
        b.SetInt("bg" + std::to_string(i), i);
        for (const char* axis : {"px", "py", "pz", "rx", "ry", "rz", "sx", "sy", "sz"}) b.SetFloat(axis, float(i));
        b.SetString("blob", std::string(20000 + i % 5000, char('a' + i % 26)));
        return b;
    };
    KillWriterInRounds(
        path,
        [&](PrefsStore& store, int i) {
            store.CommitInBackground(position(i));
            store.CommitInBackground(position(i));
            // Alternates the two ways of waiting, so both are tested as the point after which
            // earlier batches must survive.
            if (i % 2)
                store.SetInt("n" + std::to_string(i), i);  // a waiting set commits everything before it
            else
                store.Flush();
        },
        [](PrefsStore& store, int lastAcked) {
            for (int i = 0; i <= lastAcked; ++i) ASSERT_EQ(store.GetInt("bg" + std::to_string(i)), i);
            auto px = store.GetFloat("px");
            ASSERT_TRUE(px);
            EXPECT_GE(*px, float(lastAcked));
            for (const char* axis : {"py", "pz", "rx", "ry", "rz", "sx", "sy", "sz"})
                EXPECT_EQ(store.GetFloat(axis), px) << axis;
            auto blob = store.GetString("blob");
            ASSERT_TRUE(blob);
            // Ties the blob to the batch that wrote px: px = 30 calls for 20030 bytes.
            EXPECT_EQ(blob->size(), size_t(20000 + int(*px) % 5000));
        });
}

// What a background batch wrote reads back at once from this store, and from others once it is done;
// deletes and a DeleteAll keep their order with it.
TEST_F(PrefsStoreTest, BackgroundBatchesReadBackAtOnceAndKeepTheirOrder) {
    PrefsStore store(path);
    store.SetInt("keep", 1);
    store.SetInt("gone", 2);
    PrefsStore::Batch b;
    b.SetFloat("x", 1.5f);
    b.SetString("keep", "now a string");
    b.Delete("gone");
    store.CommitInBackground(std::move(b));
    EXPECT_EQ(store.GetFloat("x"), 1.5f);
    EXPECT_EQ(store.GetString("keep"), "now a string");
    // The pending string hides the integer committed earlier, as a direct set would.
    EXPECT_FALSE(store.GetInt("keep"));
    EXPECT_FALSE(store.Has("gone"));
    auto listed = store.List();
    // The list already reflects the queued batch: x is there and gone is not.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].key, "keep");
    EXPECT_EQ(listed[1].key, "x");

    // Another store can rely on seeing the batch only after this returns.
    store.Flush();
    PrefsStore other(path);
    EXPECT_EQ(other.GetFloat("x"), 1.5f);
    EXPECT_EQ(other.GetString("keep"), "now a string");
    EXPECT_FALSE(other.Has("gone"));

    PrefsStore::Batch later;
    later.SetInt("after", 3);
    store.CommitInBackground(std::move(later));
    // Falls between two batches: after is removed although its batch may still have been queued,
    // and last, committed later, stays.
    store.DeleteAll();
    PrefsStore::Batch last;
    last.SetInt("last", 4);
    store.CommitInBackground(std::move(last));
    EXPECT_FALSE(store.Has("after"));
    EXPECT_EQ(store.GetInt("last"), 4);
    EXPECT_FALSE(store.Has("x"));
    store.Flush();
    // other was opened before the DeleteAll, yet its list shows the new state.
    auto all = other.List();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].key, "last");
}

// A batch the file refuses is refused whole: the next Flush says so once, and its values read as they
// were; a waiting write in the same plight throws at once.
TEST_F(PrefsStoreTest, ARefusedBackgroundBatchIsReportedByTheNextFlushAndLeavesNothing) {
    PrefsStore store(path);
    store.SetInt("a", 1);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // A separate connection installs a trigger that aborts the insertion of the key bad, so a
        // refusal can be caused at will. Its message is the text looked for in the error below.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'bad'"
                               " BEGIN SELECT RAISE(ABORT, 'refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    PrefsStore::Batch b;
    // This valid set comes before the refused one, so a still reading 1 afterwards shows that the
    // whole batch was undone.
    b.SetInt("a", 2);
    b.SetInt("bad", 3);
    store.CommitInBackground(std::move(b));
    try {
        store.Flush();
        ADD_FAILURE() << "the refused batch was not reported";
    } catch (const PrefsError& e) {
        EXPECT_NE(std::string(e.what()).find("refused"), std::string::npos) << e.what();
    }
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_FALSE(store.Has("bad"));
    // The error was handed over by the previous Flush and is not raised again.
    EXPECT_NO_THROW(store.Flush());
    EXPECT_THROW(store.SetInt("bad", 4), PrefsError);
    // The store goes on working after both refusals, and the new value is confirmed through a
    // second store.
    store.SetInt("a", 5);
    EXPECT_EQ(PrefsStore(path).GetInt("a"), 5);
}

}  // namespace
