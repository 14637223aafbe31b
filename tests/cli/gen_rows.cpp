// Writes a CSV of generated analyses for velmora-cli: gen_rows ROWS SEED [typical|random]
//   typical: the example rocks with each oxide varied by up to 5 % and realistic conditions;
//   random:  the same mixed with hostile cells: empty, junk text, negative and huge numbers, decimal commas,
//            quoted cells with commas, quotes and line breaks, names with UTF-8 and stray bytes.
// The output depends only on the arguments (a fixed pseudo-random sequence), so files can be regenerated.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "examples.h"

namespace {

std::string number(double v, int places) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    return buf;
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: gen_rows ROWS SEED [typical|random]\n", stderr);
        return 2;
    }
    const long rows = std::atol(argv[1]);
    std::mt19937_64 rng(std::strtoull(argv[2], nullptr, 10));
    const bool hostile = argc > 3 && std::string_view(argv[3]) == "random";
    std::uniform_real_distribution<double> unit(0, 1);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(unit(rng) * static_cast<double>(n)) % n; };

    const auto& rocks = velmora::exampleRocks();
    static const char* const kJunk[] = {"",     "abc",  "-5",     "1e30", "1,5",    "  7.2 ", "NaN",  "inf",
                                        "1e-40", "0x1F", "12..3", "--1", "3.4e38", "1d2",    "&H10", "٣"};
    static const char* const kNames[] = {"plain", "with, comma", "with \"quote\"", "two\nlines", "Ünïcödé",
                                         "stray \xff\xfe bytes", "tab\there", ""};

    std::string out = "name,SiO2,TiO2,Al2O3,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,CO2,T,P,crystals,size,setting\n";
    for (long r = 0; r < rows; ++r) {
        const velmora::ExampleRock& rock = rocks[pick(rocks.size())];
        const bool junkRow = hostile && unit(rng) < 0.3;
        if (hostile && unit(rng) < 0.2) out += quoted(kNames[pick(std::size(kNames))]);
        else out += rock.name;
        for (std::size_t i = 0; i < rock.oxideText.size(); ++i) {
            const std::string_view text = rock.oxideText[i];
            out += ',';
            if (junkRow && unit(rng) < 0.3) {
                const std::string_view j = kJunk[pick(std::size(kJunk))];
                out += j.find(',') != std::string_view::npos ? quoted(j) : std::string(j);
                continue;
            }
            const double v = std::atof(std::string(text).c_str()) * (0.95 + 0.1 * unit(rng));
            // some water so that the water step and its pressure search have work
            out += number(i == velmora::H2O ? v + 6 * unit(rng) * unit(rng) : v, 3);
        }
        out += ',' + number(700 + 700 * unit(rng), 0);                         // T
        out += ',' + number(unit(rng) < 0.5 ? 1.0 : 5000 * unit(rng), 1);     // P
        out += ',' + number(unit(rng) < 0.5 ? 0.0 : 40 * unit(rng), 0);       // crystals
        out += ',' + number(0.1 + 3 * unit(rng), 1);                            // size
        out += unit(rng) < 0.5 ? ",plutonic\n" : ",volcanic\n";
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
