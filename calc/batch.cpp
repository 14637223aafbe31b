#include "batch.h"

#include <cstdint>
#include <utility>

#include "shortest_text.h"
#include "tas_fields.h"

namespace velmora {

RowCalculator::RowCalculator(RunOptions options)
    : options_(std::move(options)), ui_(options_.feRatio), calc_(ui_, options_.alternateNorm, options_.locale) {
    calc_.texts = options_.texts;
    calc_.oxideTextsLater = options_.texts;
    calc_.rangesWanted = false;
    for (std::size_t m = 0; m < kRangeModelCount; ++m)
        if (options_.values.test(static_cast<std::size_t>(V::LiquidusInRange) + m)) calc_.rangesWanted = true;
    if (options_.values.test(static_cast<std::size_t>(V::RangeNotes))) calc_.rangesWanted = true;
    calc_.ClearAll();
    calc_.model.chkAdd = options_.addWater;
    calc_.model.chkSat = options_.autoPressure;
    calc_.model.chkFE = options_.adjustFe;
    calc_.model.chkFeSep = options_.alternateNorm && options_.feSeparation;
    startUp_ = calc_.model;
}

std::optional<const TasField*> RowCalculator::placedField() const {
    if (calc_.outcome != Outcome::Ok) return std::nullopt;
    const std::optional<TasPoint> p = tasPointOf(calc_.state, options_.tasBasis);
    if (!p) return std::nullopt;
    return tasFieldAt(TasLayout::LeBas, p->silica, p->alkali);
}

void RowCalculator::run(const RowInput& row) {
    resplit_.reset();
    calculate(row, nullptr);
    if (row.middlemost && options_.feScheme.kind == FeScheme::None) {
        recheckReaderSplit(row);
        return;
    }
    if (options_.feScheme.kind != FeScheme::Middlemost) return;
    // Middlemost's ratio comes from the TAS field of the typed analysis; the point the record places is that
    // of the analysis as calculated, whose iron the ratio itself re-split. Where the two fall in different
    // fields (a point next to a boundary), the row is calculated again with the ratio of the record's field,
    // so that the record does not name one field and carry the iron of another.
    const TasField* typed = usedField_;
    std::optional<const TasField*> f = placedField();
    if (!f || *f == usedField_) return;
    calculate(row, &*f);
    f = placedField();
    if (!f || *f == usedField_) return;
    // Within a sliver along a boundary as wide as the shift the re-split iron gives the point, neither
    // field's ratio puts the point in its own field: no iron agrees with the field there. The row keeps the
    // ratio of the analysis as typed, as Middlemost's procedure has it.
    calculate(row, &typed);
}

// The same re-check for a row whose total iron a data-set reader split by Middlemost before the calculation.
void RowCalculator::recheckReaderSplit(const RowInput& row) {
    const std::optional<const TasField*> f = placedField();
    if (!f || *f == row.middlemost->field) return;
    const std::array<double, kOxideCount>& wt = row.middlemost->wt;
    const IronSplit s =
        splitIron(0, wt[FeO], schemeFerrousShare(FeScheme{FeScheme::Middlemost}, wt, options_.tasBasis, &*f));
    char buf[32];
    fe2o3Text_.assign(buf, writeShortest(buf, s.fe2o3));
    feoText_.assign(buf, writeShortest(buf, s.feo));
    again_ = row;
    again_.field[idx(Ctl::txtF3)] = fe2o3Text_;
    again_.field[idx(Ctl::txtF2)] = feoText_;
    again_.known &= ~((1u << idx(Ctl::txtF3)) | (1u << idx(Ctl::txtF2)));
    again_.untexted &= again_.known;
    calculate(again_, nullptr);
    const std::optional<const TasField*> g = placedField();
    if (!g || *g == *f) {
        resplit_ = FieldResplit{s, *f};
        return;
    }
    // The sliver along the boundary: the reader's own split stands.
    calculate(row, nullptr);
}

void RowCalculator::calculate(const RowInput& row, const TasField* const* field) {
    ui_.shown.clear();
    // Back to the start-up window; assignment reuses each text's storage.
    // Without texts only the input fields are read.
    if (options_.texts) calc_.model = startUp_;
    // An empty point list again: a calculation only adds points (each at the new count).
    TasPointList& tas = calc_.tas;
    for (int i = 1; i <= tas.count; ++i) tas.silica[i] = tas.totalAlkali[i] = 0;
    tas.count = 0;
    std::uint32_t given = 0;
    // A known value stands for its text only while the text is as given and read with a decimal point.
    const bool knownRead =
        row.known && options_.feScheme.kind == FeScheme::None && options_.locale.decimal == '.';
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (row.field[i]) {
            if ((row.untexted >> i & 1u) == 0) {
                calc_.model.text[i].assign(row.field[i]->data(), row.field[i]->size());
            } else if (knownRead && !options_.texts) {
                calc_.model.text[i] = kUntextedField;
            } else {
                char buf[32];
                calc_.model.text[i].assign(buf, writeShortest(buf, row.exact[i]));
            }
            given |= 1u << i;
        } else if (!options_.texts) {
            calc_.model.text[i] = startUp_.text[i];
        }
    }
    calc_.model.optPlut = row.setting.value_or(options_.setting) == Setting::Plutonic;
    if (options_.feScheme.kind == FeScheme::Middlemost) {
        std::array<double, kOxideCount> wt{};
        for (std::size_t i = 0; i < kOxideCount; ++i)
            wt[i] = NumberFromText(calc_.model[oxideField(static_cast<OxideId>(i))], options_.locale);
        usedField_ = field ? *field : middlemostField(wt, options_.tasBasis);
        applyFeScheme(options_.feScheme, calc_.model, options_.locale, options_.tasBasis, &usedField_);
    } else {
        applyFeScheme(options_.feScheme, calc_.model, options_.locale, options_.tasBasis);
    }
    if (knownRead) {
        calc_.knownFields = row.known & given;
        calc_.fieldValue = row.value;
        calc_.untextedFields = options_.texts ? 0 : row.untexted & row.known & given;
        calc_.untextedValue = row.exact;
    }
    calc_.Calculate();
    calc_.knownFields = 0;
    calc_.untextedFields = 0;
}

std::optional<Setting> parseSetting(std::string_view text) {
    auto is = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            char ch = text[i];
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
            if (ch != word[i]) return false;
        }
        return true;
    };
    if (is("plutonic")) return Setting::Plutonic;
    if (is("volcanic")) return Setting::Volcanic;
    return std::nullopt;
}

std::string_view settingName(Setting s) { return s == Setting::Plutonic ? "plutonic" : "volcanic"; }

std::string_view statusText(Outcome o) {
    switch (o) {
        case Outcome::Ok: return "ok";
        case Outcome::Stopped: return "stopped";
        case Outcome::Error: return "error";
        case Outcome::None: break;
    }
    return "stopped";
}

}  // namespace velmora
