#pragma once

#include <sstream>
#include <string>

namespace quorvane {

// The decimal text of a value as an output stream writes it (-12 gives "-12", no grouping).
template <class T>
std::string to_string(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace quorvane
