#include "results_file.h"

#include <initializer_list>
#include <vector>

#include "number_text.h"

namespace velmora {

namespace {

constexpr std::size_t kZone = 14;

// One line of print zones: each field after the first starts at the first zone column (1, 15, 29, ...) beyond
// the end of the field before it, the gap filled with blanks.
std::string zoned(std::initializer_list<std::string_view> fields) {
    std::string line;
    bool first = true;
    for (std::string_view f : fields) {
        if (!first) {
            const std::size_t p = line.size() + 1;  // column just after the previous field
            const std::size_t start = ((p - 1) / kZone + 1) * kZone + 1;
            line.append(start - 1 - line.size(), ' ');
        }
        line.append(f);
        first = false;
    }
    return line;
}

const std::string kHyphens24(24, '-');
const std::string kHyphens75(75, '-');

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        if (c < 0x80) extra = 0;
        else if (c >= 0xC2 && c <= 0xDF) extra = 1;
        else if ((c & 0xF0) == 0xE0) extra = 2;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3;
        else return false;
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

std::string latin1ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

std::string writeResultsFile(const WindowModel& m, std::string_view name, const NumberLocale& locale) {
    auto oxide = [&](Ctl field) {
        const std::string& t = m[field];
        return (NumberFromText(t, locale) >= 10 ? " " : "  ") + t;
    };
    auto norm = [&](Ctl label) {
        const std::string& t = m[label];
        return NumberFromText(t, locale) >= 10 ? t : " " + t;
    };
    auto cap = [&](Ctl label) { return "  " + m[label]; };

    std::vector<std::string> lines;
    lines.reserve(46);
    lines.push_back(zoned({"VELMORA Results: ", name}));
    lines.emplace_back();
    lines.emplace_back();
    lines.push_back(zoned({"Major oxide     Wt%", "        Physical Conditions"}));
    lines.push_back(zoned({kHyphens24, kHyphens75}));
    lines.push_back(zoned({"  SiO2", oxide(Ctl::txtSi)}));
    lines.push_back(zoned({"  TiO2", oxide(Ctl::txtTi), "  Pressure (Bars):", m[Ctl::txtPres]}));
    lines.push_back(zoned({"  Al2O3", oxide(Ctl::txtAl), "  Temperature (C):", m[Ctl::txtTemp]}));
    lines.push_back(zoned({"  Fe2O3", oxide(Ctl::txtF3), "  Crystals (Vol%):", m[Ctl::txtPhi]}));
    lines.push_back(zoned({"  FeO", oxide(Ctl::txtF2), "  Crys. size (mm):", m[Ctl::txtDm]}));
    lines.push_back(zoned({"  MnO", oxide(Ctl::txtMn)}));
    lines.push_back(zoned({"  MgO", oxide(Ctl::txtMg), "  Excess H2O (Wt%):", m[Ctl::labHxs]}));
    lines.push_back(zoned({"  CaO", oxide(Ctl::txtCa)}));
    lines.push_back(zoned({"  Na2O", oxide(Ctl::txtNa)}));
    lines.push_back(zoned({"  K2O", oxide(Ctl::txtK)}));
    lines.push_back(zoned({"  P2O5", oxide(Ctl::txtPh)}));
    lines.push_back(zoned({"  H2O", oxide(Ctl::txtH)}));
    lines.push_back(zoned({"  CO2", oxide(Ctl::txtCo2)}));
    lines.push_back(zoned({kHyphens24, kHyphens75}));
    lines.push_back(zoned({"Total", m[Ctl::labTotal]}));
    lines.emplace_back();
    lines.push_back(zoned({"CIPW Norms", "                      Classifications And Properties"}));
    lines.push_back(zoned({kHyphens24, kHyphens75}));
    lines.push_back(zoned({cap(Ctl::Label20), norm(Ctl::labQz)}));
    lines.push_back(
        zoned({cap(Ctl::Label21), norm(Ctl::labCo), "  Felsic minerals: ", m[Ctl::labXq], m[Ctl::labXp]}));
    lines.push_back(zoned({"  Or", norm(Ctl::labOr), "  Shand Classification: ", m[Ctl::labShand]}));
    lines.push_back(zoned({"  Ab", norm(Ctl::labAb), "  IUGS Classification: ", m[Ctl::labIUGS]}));
    lines.push_back(zoned({"  An", norm(Ctl::labAn)}));
    lines.push_back(zoned({"  Lc", norm(Ctl::labLc), "  Bulk Density:       ", m[Ctl::labBden]}));
    lines.push_back(zoned({"  Ne", norm(Ctl::labNe), "  Particle Density: ", m[Ctl::labPden]}));
    lines.push_back(zoned({"  Di", norm(Ctl::labDi), "  Texture:        ", m[Ctl::labTex], m[Ctl::labVes]}));
    lines.push_back(zoned({"  Hy", norm(Ctl::labHy)}));
    lines.push_back(zoned({"  Ac", norm(Ctl::labAc), "  B-W Visc. (log Pa-s):", m[Ctl::labBw], m[Ctl::labBwe]}));
    lines.push_back(
        zoned({cap(Ctl::Label48), norm(Ctl::labWo), "  Shaw Visc. (log Pa-s):", m[Ctl::labS], m[Ctl::labSe]}));
    lines.push_back(zoned({"  Ol", norm(Ctl::labOl)}));
    lines.push_back(zoned({cap(Ctl::Label39), norm(Ctl::labMt), "  Coef. Therm. Expansion:", m[Ctl::labCTE]}));
    lines.push_back(zoned({"  Il", norm(Ctl::labIl)}));
    lines.push_back(zoned({cap(Ctl::Label41), norm(Ctl::labHm)}));
    lines.push_back(zoned({"  Tn", norm(Ctl::labTn)}));
    lines.push_back(zoned({"  Ru", norm(Ctl::labRu)}));
    lines.push_back(zoned({"  Ap", norm(Ctl::labAp)}));
    lines.push_back(zoned({"  Cc", norm(Ctl::labCc)}));
    lines.push_back(zoned({kHyphens24, kHyphens75}));
    lines.push_back(std::string(103, '-'));
    lines.emplace_back();
    lines.emplace_back();

    std::string out;
    for (const std::string& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

std::string GetEl(std::string_view line) {
    if (line.size() < 7) return {};
    const std::size_t start = line.find_first_not_of(' ', 6);
    if (start == std::string_view::npos) return {};
    return std::string(line.substr(start, 6));
}

std::string GetCond(std::string_view line) {
    const std::size_t n = line.size();
    for (std::size_t i = 1; i <= 10 && i <= n; ++i)
        if (line[n - i] == ' ') return std::string(line.substr(n - i + 1, i - 1));
    return {};
}

void readResultsFile(std::string_view fileText, WindowModel& model) {
    std::string converted;
    if (!validUtf8(fileText)) {
        converted = latin1ToUtf8(fileText);
        fileText = converted;
    }
    static constexpr Ctl kLater[] = {Ctl::txtMn, Ctl::txtMg, Ctl::txtCa, Ctl::txtNa,
                                     Ctl::txtK,  Ctl::txtPh, Ctl::txtH,  Ctl::txtCo2};
    std::size_t pos = 0;
    for (int number = 1; number <= 18 && pos < fileText.size(); ++number) {
        std::size_t end = fileText.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = fileText.size();
        std::string_view line = fileText.substr(pos, end - pos);
        pos = end;
        if (pos < fileText.size() && fileText[pos] == '\r') ++pos;
        if (pos < fileText.size() && fileText[pos] == '\n') ++pos;
        const std::size_t first = line.find_first_not_of(' ');
        line = first == std::string_view::npos ? std::string_view() : line.substr(first);
        switch (number) {
            case 6: model[Ctl::txtSi] = GetEl(line); break;
            case 7: model[Ctl::txtTi] = GetEl(line), model[Ctl::txtPres] = GetCond(line); break;
            case 8: model[Ctl::txtAl] = GetEl(line), model[Ctl::txtTemp] = GetCond(line); break;
            case 9: model[Ctl::txtF3] = GetEl(line), model[Ctl::txtPhi] = GetCond(line); break;
            case 10: model[Ctl::txtF2] = GetEl(line), model[Ctl::txtDm] = GetCond(line); break;
            default:
                if (number >= 11) model[kLater[number - 11]] = GetEl(line);
                break;
        }
    }
}

}  // namespace velmora
