#pragma once
// The stores the service tests run against, each test on a store of its own: SQLite in a fresh
// folder, or a fresh schema on the PostgreSQL server that the CTest fixture started (its connection
// string in the file RUTMARK_TEST_POSTGRES names).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "service/Store.h"
#include "support/TempDir.h"

namespace servicetest {

class StoreMaker {
  public:
    explicit StoreMaker(std::string backend);
    ~StoreMaker();
    StoreMaker(const StoreMaker&) = delete;
    StoreMaker& operator=(const StoreMaker&) = delete;

    // Why this backend cannot run here (its server is not installed); empty when it can. A test
    // skips with it.
    const std::string& unavailable() const { return unavailable_; }
    // A store on this maker's storage: empty the first time, the same storage again after.
    std::unique_ptr<service::Store> Make();
    // postgres: the server ends every connection of this maker's stores.
    void CutConnections();
    // The options that point rutmark-service at the same storage.
    std::vector<std::string> ServiceArguments() const;
    const std::string& backend() const { return backend_; }

  private:
    std::string backend_;
    std::string unavailable_;
    std::string conninfo_;  // postgres: the server's, then with this maker's schema
    std::string adminConninfo_;
    std::string schema_;
    testsupport::TempDir dir_;
};

inline std::vector<std::string> Backends() { return {"sqlite", "postgres"}; }
inline std::string BackendName(const testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace servicetest

// Skips the test when its backend cannot run here.
#define SKIP_UNLESS_AVAILABLE(maker) \
    if (!(maker).unavailable().empty()) GTEST_SKIP() << (maker).unavailable()
