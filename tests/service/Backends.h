#pragma once
// The stores the service tests run against. Each test gets a store of its own: SQLite in a fresh
// folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "service/Store.h"
#include "support/TempDir.h"

namespace servicetest {

class StoreMaker {
  public:
    explicit StoreMaker(std::string backend) : backend_(std::move(backend)) {}
    // A new, empty store.
    std::unique_ptr<service::Store> Make() { return service::OpenSqliteStore(dir_.File("service.sqlite")); }
    const std::string& backend() const { return backend_; }

  private:
    std::string backend_;
    testsupport::TempDir dir_;
};

inline std::vector<std::string> Backends() { return {"sqlite"}; }

inline std::string BackendName(const testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace servicetest
