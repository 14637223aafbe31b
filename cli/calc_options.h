// The calculation options the headless commands share (velmora-cli, velmora-plot).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "batch.h"

namespace velmora::cli {

struct OptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes `option` (as "--name") into `run` when it is a calculation option, fetching its value through `value`;
// false when it is not one. Throws OptionError for a value it cannot take.
bool takeCalculationOption(std::string_view option, const std::function<std::string()>& value, RunOptions& run);

// The separators of the environment's LC_NUMERIC (as the window takes the desktop's), for reading numbers;
// the C library's own LC_NUMERIC is left at "C" afterwards.
NumberLocale environmentLocale();

// The usage lines of the calculation options.
inline constexpr const char* kCalculationUsage =
    "  --setting plutonic|volcanic   setting of rows without one (default plutonic)\n"
    "  --add-water --auto-pressure --adjust-fe --alternate-norm --fe-separation\n"
    "  --fe-ratio TEXT               answer to the Fe2O3/(Fe2O3+FeO) question (--fe-ratio= cancels it)\n"
    "  --fe-scheme SCHEME            le-maitre-volcanic, le-maitre-plutonic, middlemost, ratio=R, none\n";

}  // namespace velmora::cli
