#include "results_file.h"

#include <initializer_list>
#include <optional>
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

// Length of the well-formed UTF-8 sequence at s[i] (lead byte 0x80 or above), or 0.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t extra = (c >= 0xC2 && c <= 0xDF)   ? 1
                              : (c & 0xF0) == 0xE0       ? 2
                              : (c >= 0xF0 && c <= 0xF4) ? 3
                                                         : 0;
    if (extra == 0 || i + extra >= s.size()) return 0;
    for (std::size_t k = 1; k <= extra; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return extra + 1;
}

// Well-formed UTF-8 sequences kept, every other byte taken as Latin-1.
std::string mixedToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(s[i]);
        } else if (const std::size_t n = utf8Length(s, i)) {
            out.append(s.substr(i, n));
            i += n - 1;
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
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

    // A line break in the name would start a line of its own and shift every value line after it.
    std::string oneLineName(name);
    for (char& c : oneLineName)
        if (c == '\r' || c == '\n') c = ' ';

    std::vector<std::string> lines;
    lines.reserve(46);
    lines.push_back(zoned({"VELMORA Results: ", oneLineName}));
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
    // The window's texts are UTF-8 already; the command's may hold raw bytes of its input where a calculation
    // stopped before the fields were tidied.
    if (!validUtf8(out)) out = mixedToUtf8(out);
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

namespace {

// Splits the bytes of a source into lines (CR LF, CR or LF ended) as they arrive, up to the 46 lines of the
// format, and keeps the raw text of the lines the reader uses.
class LineCollector {
public:
    static constexpr int kFirstValueLine = 6, kLastValueLine = 18;

    // False once the 46th line is complete: nothing after it is read.
    bool add(std::string_view chunk) {
        for (std::size_t i = 0; i < chunk.size() && number_ <= kResultsFileLines;) {
            if (skipLf_) {
                skipLf_ = false;
                if (chunk[i] == '\n') {
                    ++i;
                    continue;
                }
            }
            const std::size_t end = chunk.find_first_of("\r\n", i);
            const std::size_t stop = end == std::string_view::npos ? chunk.size() : end;
            if (stop - i > kResultsLineLimit - line_.size())
                throw ResultsFileError("line " + std::to_string(number_) + " is longer than " +
                                       std::to_string(kResultsLineLimit) + " characters: not a results file");
            line_.append(chunk.substr(i, stop - i));
            if (end == std::string_view::npos) break;
            skipLf_ = chunk[end] == '\r';
            endLine();
            i = end + 1;
        }
        return number_ <= kResultsFileLines;
    }

    // The end of the source: a last line without its line end counts.
    void finish() {
        if (!line_.empty() && number_ <= kResultsFileLines) endLine();
    }

    // Line `number` (6 to 18) with its leading blanks removed and in UTF-8, or nullopt beyond the file's end.
    std::optional<std::string> valueLine(int number) const {
        const std::size_t k = static_cast<std::size_t>(number - kFirstValueLine);
        if (k >= kept_.size()) return std::nullopt;
        std::string_view line = kept_[k];
        const std::size_t first = line.find_first_not_of(' ');
        line = first == std::string_view::npos ? std::string_view() : line.substr(first);
        return utf8_ ? std::string(line) : latin1ToUtf8(line);
    }

private:
    void endLine() {
        // Line breaks are ASCII, so the text is valid UTF-8 exactly when each of its lines is.
        utf8_ = utf8_ && validUtf8(line_);
        if (number_ >= kFirstValueLine && number_ <= kLastValueLine) kept_.push_back(std::move(line_));
        line_.clear();
        ++number_;
    }

    int number_ = 1;
    std::string line_;
    bool skipLf_ = false;
    bool utf8_ = true;
    std::vector<std::string> kept_;
};

void fillFields(const LineCollector& lines, WindowModel& model) {
    static constexpr Ctl kLater[] = {Ctl::txtMn, Ctl::txtMg, Ctl::txtCa, Ctl::txtNa,
                                     Ctl::txtK,  Ctl::txtPh, Ctl::txtH,  Ctl::txtCo2};
    for (int number = LineCollector::kFirstValueLine; number <= LineCollector::kLastValueLine; ++number) {
        const std::optional<std::string> line = lines.valueLine(number);
        if (!line) return;
        switch (number) {
            case 6:
                model[Ctl::txtSi] = GetEl(*line);
                break;
            case 7:
                model[Ctl::txtTi] = GetEl(*line), model[Ctl::txtPres] = GetCond(*line);
                break;
            case 8:
                model[Ctl::txtAl] = GetEl(*line), model[Ctl::txtTemp] = GetCond(*line);
                break;
            case 9:
                model[Ctl::txtF3] = GetEl(*line), model[Ctl::txtPhi] = GetCond(*line);
                break;
            case 10:
                model[Ctl::txtF2] = GetEl(*line), model[Ctl::txtDm] = GetCond(*line);
                break;
            default:
                model[kLater[number - 11]] = GetEl(*line);
                break;
        }
    }
}

}  // namespace

void readResultsFile(const ByteSource& source, WindowModel& model) {
    LineCollector lines;
    std::vector<char> buffer(std::size_t{1} << 16);
    for (;;) {
        const std::size_t n = source(buffer.data(), buffer.size());
        if (n == 0) {
            lines.finish();
            break;
        }
        if (!lines.add(std::string_view(buffer.data(), n))) break;
    }
    fillFields(lines, model);
}

void readResultsFile(std::string_view fileText, WindowModel& model) {
    LineCollector lines;
    if (lines.add(fileText)) lines.finish();
    fillFields(lines, model);
}

}  // namespace velmora
