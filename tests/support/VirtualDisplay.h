#pragma once
// A private X display for tests of the window client: Xvfb started on a free display number (it
// picks one itself), DISPLAY pointed at it, and the server stopped when the test program ends. Tests
// skip only when Xvfb is not installed; a server that is installed but does not start is a failure.
#include <string>

namespace testsupport {

class VirtualDisplay {
public:
    // The display of this test program, started on first use.
    static VirtualDisplay& Shared();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool installed() const { return installed_; }
    bool running() const { return pid_ > 0 && !display_.empty(); }
    // ":N"
    const std::string& display() const { return display_; }
    // Why it is not running.
    const std::string& error() const { return error_; }

private:
    VirtualDisplay();
    bool installed_ = false;
    int pid_ = -1;
    std::string display_, error_;
};

}  // namespace testsupport

// In a test body: skip when Xvfb is missing, fail when it would not start.
#define REQUIRE_VIRTUAL_DISPLAY()                                                                   \
    do {                                                                                            \
        auto& vd_ = ::testsupport::VirtualDisplay::Shared();                                        \
        if (!vd_.installed()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";        \
        ASSERT_TRUE(vd_.running()) << "Xvfb did not start: " << vd_.error();                        \
    } while (0)
