#include "results_file.h"

#include <initializer_list>
#include <optional>
#include <vector>

#include "number_text.h"
#include "utf8_text.h"

namespace velmora {

namespace {

constexpr std::size_t kZone = 14;

// A field of a line, with the blanks or sign room that lead it.
struct Field {
    // Plain texts stand for fields.
    Field(const char* t) : text(t) {}         // NOLINT(google-explicit-constructor)
    Field(const std::string& t) : text(t) {}  // NOLINT(google-explicit-constructor)
    Field(std::string_view l, std::string_view t) : lead(l), text(t) {}
    std::string_view lead, text;
};

// One line of print zones, CR LF ended: each field after the first starts at the first zone column (1, 15,
// 29, ...) beyond the end of the field before it, the gap filled with blanks.
void zoned(std::string& out, std::initializer_list<Field> fields) {
    const std::size_t lineStart = out.size();
    bool first = true;
    for (const Field& f : fields) {
        if (!first) {
            const std::size_t length = out.size() - lineStart;
            out.append((length / kZone + 1) * kZone - length, ' ');
        }
        out += f.lead;
        out += f.text;
        first = false;
    }
    out += "\r\n";
}

const std::string kHyphens24(24, '-');
const std::string kHyphens75(75, '-');

}  // namespace

std::string writeResultsFile(const WindowModel& m, std::string_view name, const NumberLocale& locale) {
    auto oxide = [&](Ctl field) {
        const std::string& t = m[field];
        return Field(NumberFromText(t, locale) >= 10 ? " " : "  ", t);
    };
    auto norm = [&](Ctl label) {
        const std::string& t = m[label];
        return Field(NumberFromText(t, locale) >= 10 ? "" : " ", t);
    };
    auto cap = [&](Ctl label) { return Field("  ", m[label]); };

    // A line break in the name would start a line of its own and shift every value line after it.
    std::string oneLineName(name);
    for (char& c : oneLineName)
        if (c == '\r' || c == '\n') c = ' ';

    std::string out;
    out.reserve(4096);
    zoned(out, {"VELMORA Results: ", oneLineName});
    out += "\r\n";
    out += "\r\n";
    zoned(out, {"Major oxide     Wt%", "        Physical Conditions"});
    zoned(out, {kHyphens24, kHyphens75});
    zoned(out, {"  SiO2", oxide(Ctl::txtSi)});
    zoned(out, {"  TiO2", oxide(Ctl::txtTi), "  Pressure (Bars):", m[Ctl::txtPres]});
    zoned(out, {"  Al2O3", oxide(Ctl::txtAl), "  Temperature (C):", m[Ctl::txtTemp]});
    zoned(out, {"  Fe2O3", oxide(Ctl::txtF3), "  Crystals (Vol%):", m[Ctl::txtPhi]});
    zoned(out, {"  FeO", oxide(Ctl::txtF2), "  Crys. size (mm):", m[Ctl::txtDm]});
    zoned(out, {"  MnO", oxide(Ctl::txtMn)});
    zoned(out, {"  MgO", oxide(Ctl::txtMg), "  Excess H2O (Wt%):", m[Ctl::labHxs]});
    zoned(out, {"  CaO", oxide(Ctl::txtCa)});
    zoned(out, {"  Na2O", oxide(Ctl::txtNa)});
    zoned(out, {"  K2O", oxide(Ctl::txtK)});
    zoned(out, {"  P2O5", oxide(Ctl::txtPh)});
    zoned(out, {"  H2O", oxide(Ctl::txtH)});
    zoned(out, {"  CO2", oxide(Ctl::txtCo2)});
    zoned(out, {kHyphens24, kHyphens75});
    zoned(out, {"Total", m[Ctl::labTotal]});
    out += "\r\n";
    zoned(out, {"CIPW Norms", "                      Classifications And Properties"});
    zoned(out, {kHyphens24, kHyphens75});
    zoned(out, {cap(Ctl::Label20), norm(Ctl::labQz)});
    zoned(
        out, {cap(Ctl::Label21), norm(Ctl::labCo), "  Felsic minerals: ", m[Ctl::labXq], m[Ctl::labXp]});
    zoned(out, {"  Or", norm(Ctl::labOr), "  Shand Classification: ", m[Ctl::labShand]});
    zoned(out, {"  Ab", norm(Ctl::labAb), "  IUGS Classification: ", m[Ctl::labIUGS]});
    zoned(out, {"  An", norm(Ctl::labAn)});
    zoned(out, {"  Lc", norm(Ctl::labLc), "  Bulk Density:       ", m[Ctl::labBden]});
    zoned(out, {"  Ne", norm(Ctl::labNe), "  Particle Density: ", m[Ctl::labPden]});
    zoned(out, {"  Di", norm(Ctl::labDi), "  Texture:        ", m[Ctl::labTex], m[Ctl::labVes]});
    zoned(out, {"  Hy", norm(Ctl::labHy)});
    zoned(out, {"  Ac", norm(Ctl::labAc), "  B-W Visc. (log Pa-s):", m[Ctl::labBw], m[Ctl::labBwe]});
    zoned(
        out, {cap(Ctl::Label48), norm(Ctl::labWo), "  Shaw Visc. (log Pa-s):", m[Ctl::labS], m[Ctl::labSe]});
    zoned(out, {"  Ol", norm(Ctl::labOl)});
    zoned(out, {cap(Ctl::Label39), norm(Ctl::labMt), "  Coef. Therm. Expansion:", m[Ctl::labCTE]});
    zoned(out, {"  Il", norm(Ctl::labIl)});
    zoned(out, {cap(Ctl::Label41), norm(Ctl::labHm)});
    zoned(out, {"  Tn", norm(Ctl::labTn)});
    zoned(out, {"  Ru", norm(Ctl::labRu)});
    zoned(out, {"  Ap", norm(Ctl::labAp)});
    zoned(out, {"  Cc", norm(Ctl::labCc)});
    zoned(out, {kHyphens24, kHyphens75});
    out.append(103, '-');
    out += "\r\n";
    out += "\r\n";
    out += "\r\n";

    // The window's texts are UTF-8 already; the command's may hold raw bytes of its input where a calculation
    // stopped before the fields were tidied.
    if (!isUtf8(out)) out = utf8OrLatin1(out);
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
        utf8_ = utf8_ && isUtf8(line_);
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

bool isResultsFileFirstLine(std::string_view line) {
    // "VELMORA Results: " in column 1 and the name in the next print zone (column 29), blanks between.
    constexpr std::string_view head = "VELMORA Results: ";
    constexpr std::size_t nameColumn = 28;
    if (line.substr(0, head.size()) != head) return false;
    const std::string_view gap = line.substr(head.size(), nameColumn - head.size());
    return gap.find_first_not_of(' ') == std::string_view::npos ||
           gap.find_first_not_of(' ') == gap.find_first_of("\r\n");
}

}  // namespace velmora
