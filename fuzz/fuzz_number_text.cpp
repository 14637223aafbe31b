// The lenient number reader on any bytes, with the C locale's separators and with a decimal comma: it must
// never fail, and whatever it reads is a finite 32-bit float (a value that does not fit does not read).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const velmora::NumberLocale c{};
    velmora::NumberLocale comma{};
    comma.decimal = ',';
    comma.group = '.';
    for (const velmora::NumberLocale& locale : {c, comma})
        if (!std::isfinite(velmora::NumberFromText(text, locale))) std::abort();
    return 0;
}
