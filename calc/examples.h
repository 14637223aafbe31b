// The built-in example rocks of the example list.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "oxides.h"
#include "state.h"

namespace velmora {

struct ExampleRock {
    std::string_view name;
    std::optional<Setting> setting;  // empty: the setting is left as it is (Latite)
    std::array<std::string_view, kOxideCount> oxideText;  // put into the fields exactly as written
};

// The 28 examples, volcanic first, in list order.
const std::vector<ExampleRock>& exampleRocks();
// The 31 entries of the example list, headers and the empty entry included.
const std::vector<std::string_view>& exampleListEntries();
const ExampleRock* findExample(std::string_view name);

}  // namespace velmora
