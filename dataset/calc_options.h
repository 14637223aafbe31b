// The calculation options the headless commands share (velmora-cli, velmora-plot).
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "batch.h"

namespace velmora::dataset {

struct OptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A command line one argument at a time. "--option=value" is the same as "--option value" (and can carry an
// empty value); an inline value that no option took is an error.
class ArgumentReader {
public:
    ArgumentReader(int argc, char** argv) : argc_(argc), argv_(argv) {}
    // Steps to the next argument; false after the last. Throws OptionError when the one before was given a
    // value it does not take.
    bool next();
    // The argument, without an inline value.
    std::string_view argument() const { return argument_; }
    // The option's value: its inline one, or the next argument. Throws OptionError when there is none.
    std::string value();

private:
    int argc_;
    char** argv_;
    int at_ = 0;
    std::string_view argument_;
    std::optional<std::string> inlineValue_;
};

// Takes `option` (as "--name") into `run` when it is a calculation option, fetching its value through `value`;
// false when it is not one. Throws OptionError for a value it cannot take.
bool takeCalculationOption(std::string_view option, const std::function<std::string()>& value, RunOptions& run);

// The separators of the environment's LC_NUMERIC (as the window takes the desktop's), for reading numbers;
// the C library's own LC_NUMERIC is left at "C" afterwards.
NumberLocale environmentLocale();

}  // namespace velmora::dataset
