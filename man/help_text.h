// What every program prints for --help and --version: the text rendered from its source in man/, and the one
// version of the build.
#pragma once

#include <cstdio>
#include <string_view>

#include "velmora_version.h"

namespace velmora::help {

// The usage lines at the head of a --help text (up to its first blank line), for a usage error.
inline std::string_view usage(std::string_view help) {
    const std::size_t end = help.find("\n\n");
    return end == std::string_view::npos ? help : help.substr(0, end + 1);
}

// Writes `text` to standard output: 0, or 3 when it cannot be written (a full disk, a closed pipe), as the
// programs' other output.
inline int print(std::string_view text) {
    const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return ok && std::fflush(stdout) == 0 ? 0 : 3;
}

// "PROGRAM VERSION" and a new line.
inline int printVersion(std::string_view program) {
    std::string_view version = VELMORA_VERSION;
    return print(program) == 0 && print(" ") == 0 && print(version) == 0 && print("\n") == 0 ? 0 : 3;
}

}  // namespace velmora::help
