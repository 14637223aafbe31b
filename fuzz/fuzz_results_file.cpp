// The results-file reader on any bytes: read whole and read in pieces of any size, it gives the same fields
// or the same refusal; and a file written from what it read (with the input as the name, line breaks and all)
// is valid UTF-8 of exactly 46 lines and reads back without refusal.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "output_checks.h"
#include "results_file.h"

namespace {

std::optional<std::string> read(velmora::WindowModel& model, auto&& how) {
    try {
        how(model);
    } catch (const velmora::ResultsFileError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the size of the pieces the second reading gets.
    const std::size_t piece = data[0] % 17 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    velmora::WindowModel whole;
    const auto wholeError = read(whole, [&](velmora::WindowModel& m) { velmora::readResultsFile(text, m); });
    velmora::WindowModel pieces;
    std::size_t at = 0;
    const auto pieceError = read(pieces, [&](velmora::WindowModel& m) {
        velmora::readResultsFile(
            [&](char* buffer, std::size_t room) {
                const std::size_t n = std::min({piece, room, text.size() - at});
                std::copy_n(text.data() + at, n, buffer);
                at += n;
                return n;
            },
            m);
    });
    if (wholeError != pieceError || whole.text != pieces.text) std::abort();

    const std::string written = velmora::writeResultsFile(whole, text);
    if (!velmora::fuzz::strictUtf8(written) || std::count(written.begin(), written.end(), '\n') != 46)
        std::abort();
    velmora::WindowModel again;
    if (read(again, [&](velmora::WindowModel& m) { velmora::readResultsFile(written, m); })) std::abort();
    return 0;
}
