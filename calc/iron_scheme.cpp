#include "iron_scheme.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "tas_fields.h"
#include "tas_point.h"
#include "window_model.h"

namespace velmora {

namespace {

// Middlemost (1989): Fe2O3 / FeO by Le Bas TAS field id; S = Na2O + K2O of the recalculated analysis.
double middlemostRatio(const char* fieldId, double s) {
    const std::string_view id = fieldId ? fieldId : "";
    if (id == "B") return 0.20;
    if (id == "O1") return 0.30;
    if (id == "O2") return 0.35;
    if (id == "O3") return 0.40;
    if (id == "R") return 0.50;
    if (id == "S1") return 0.30;
    if (id == "S2") return 0.35;
    if (id == "S3") return 0.40;
    if (id == "T") return 0.50;
    if (id == "U1") return s > 6 ? 0.30 : 0.20;
    if (id == "U2") return 0.35;
    if (id == "U3") return 0.40;
    if (id == "Ph") return 0.50;
    if (id == "F") return s < 3 ? 0.10 : s < 7 ? 0.20 : s < 10 ? 0.30 : 0.40;
    return 0.15;  // picrobasalt, and outside every field
}

}  // namespace

std::optional<FeScheme> parseFeScheme(std::string_view text) {
    if (text == "none") return FeScheme{};
    if (text == "le-maitre-volcanic") return FeScheme{FeScheme::LeMaitreVolcanic};
    if (text == "le-maitre-plutonic") return FeScheme{FeScheme::LeMaitrePlutonic};
    if (text == "middlemost") return FeScheme{FeScheme::Middlemost};
    if (text.starts_with("ratio=")) {
        const std::string_view r = text.substr(6);
        double v = 0;
        const auto [end, ec] = std::from_chars(r.data(), r.data() + r.size(), v);
        if (ec == std::errc() && end == r.data() + r.size() && !r.empty() && v >= 0 && v <= 1)
            return FeScheme{FeScheme::Ratio, v};
    }
    return std::nullopt;
}

const TasField* middlemostField(const std::array<double, kOxideCount>& wt, TasBasis basis) {
    const std::optional<TasPoint> p = tasPointOf(wt, basis);
    return p ? tasFieldAt(TasLayout::LeBas, p->silica, p->alkali) : nullptr;
}

double schemeFerrousShare(const FeScheme& scheme, const std::array<double, kOxideCount>& wt, TasBasis basis,
                          const TasField* const* field) {
    const double alkali = wt[Na2O] + wt[K2O];
    double r = 0;
    switch (scheme.kind) {
        case FeScheme::None: return 0;
        case FeScheme::LeMaitreVolcanic: r = 0.93 - 0.0042 * wt[SiO2] - 0.022 * alkali; break;
        case FeScheme::LeMaitrePlutonic: r = 0.88 - 0.0016 * wt[SiO2] - 0.027 * alkali; break;
        case FeScheme::Ratio: r = 1 - scheme.ratio; break;
        case FeScheme::Middlemost: {
            // The TAS field of the point the record places (by default the analysis free of volatiles,
            // recalculated to 100 %), and its Na2O + K2O.
            const TasField* f = field ? *field : middlemostField(wt, basis);
            const std::optional<TasPoint> p = tasPointOf(wt, basis);
            r = 1 / (1 + middlemostRatio(f ? f->id : nullptr, p ? p->alkali : alkali));
            break;
        }
    }
    return r < 0 ? 0 : r;
}

IronSplit splitIron(double fe2o3, double feo, double r) {
    const double total = feo + kFe2O3AsFeO * fe2o3;
    IronSplit s;
    if (r <= 0) {
        s.fe2o3 = total / kFe2O3AsFeO;
        return s;
    }
    s.feo = total * r / (r + kFe2O3AsFeO * (1 - r));
    s.fe2o3 = s.feo * (1 - r) / r;
    return s;
}

void applyFeScheme(const FeScheme& scheme, WindowModel& model, const NumberLocale& locale, TasBasis basis,
                   const TasField* const* field) {
    if (scheme.kind == FeScheme::None) return;
    std::array<double, kOxideCount> wt{};
    for (std::size_t i = 0; i < kOxideCount; ++i)
        wt[i] = NumberFromText(model[oxideField(static_cast<OxideId>(i))], locale);
    if (wt[Fe2O3] == 0 && wt[FeO] == 0) return;
    const IronSplit s = splitIron(wt[Fe2O3], wt[FeO], schemeFerrousShare(scheme, wt, basis, field));
    auto write = [&](Ctl field, double v) {
        char buf[32];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        std::string text(buf, ec == std::errc() ? end : buf);
        for (char& c : text)
            if (c == '.') c = locale.decimal;
        model[field] = std::move(text);
    };
    write(Ctl::txtF3, s.fe2o3);
    write(Ctl::txtF2, s.feo);
}

}  // namespace velmora
