#pragma once
// Text forms shared by the maths types: ToString for logs and labels (two decimals), stream output
// with every significant digit for test failures.
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>

namespace engine::mathformat {

inline std::string Join(std::initializer_list<float> values, const char* format, const char* open = "(") {
    std::string out = open;
    bool first = true;
    for (float v : values) {
        char buf[64];
        std::snprintf(buf, sizeof buf, format, static_cast<double>(v));
        if (!first) out += ", ";
        out += buf;
        first = false;
    }
    out += ")";
    return out;
}

inline std::string Short(std::initializer_list<float> values) {
    return Join(values, "%.2f");
}
inline std::string Exact(std::initializer_list<float> values) {
    return Join(values, "%.9g");
}

}  // namespace engine::mathformat
