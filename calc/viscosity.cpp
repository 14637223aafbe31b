// Liquidus temperature and the two melt viscosity models: Shaw (1972), with its residual-melt form below the
// liquidus, and Bottinga & Weill (1972).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "calculator.h"
#include "fault.h"
#include "properties.h"
#include "repeated_sum.h"

namespace velmora {

namespace {

double wt(const Calculator& c, OxideId id) {
    return c.state.oxides[id];
}
double mw(const Calculator& c, OxideId id) {
    return c.state.molar.molecularWeight[id];
}

// ---------------------------------------------------------------------------------------------------------
// The plagioclase pass counter of the residual-melt model.
//
// The counter is a 32-bit float that starts at 0 and grows by the float nearest 0.001 in float arithmetic;
// a pass is made for every counter value not above the plagioclase total P. Its accumulated rounding decides
// the number of passes, so the count is taken from the counter's own sequence c0 = 0, c(k+1) = fl(ck + d).
//
// All counter values below 2^15 are whole multiples of 2^-33 (d itself is 8590959 * 2^-33), so they are held
// here as integers in that unit. Inside one binade [2^e, 2^(e+1)) with ulp u, as long as the exact sum ck + d
// stays below 2^(e+1), fl(ck + d) = ck + round(d / u) * u: the step is constant. round() is unambiguous
// except in the binade [2^-9, 2^-8), where d / u has a fractional part of exactly one half and the rounding
// goes to even; that binade, the first steps from 0 and every step that leaves a binade are taken one by one
// with real float additions. The counter stalls at 2^15 (d is less than half its ulp there).
// ---------------------------------------------------------------------------------------------------------

constexpr float kPassStep = 0.001f;
constexpr double kUnitsPerOne = 8589934592.0;  // 2^33
constexpr float kCounterLimit = 32768.0f;

struct PassRun {
    std::int64_t firstPass;  // index of the run's first counter value
    std::int64_t start;      // its value, in units of 2^-33
    std::int64_t step;       // constant step inside the run, in the same units
    std::int64_t length;     // number of counter values in the run
};

std::int64_t toUnits(float v) {
    return static_cast<std::int64_t>(static_cast<double>(v) * kUnitsPerOne);
}
float fromUnits(std::int64_t u) {
    return static_cast<float>(static_cast<double>(u) / kUnitsPerOne);
}

std::vector<PassRun> buildPassRuns() {
    std::vector<PassRun> runs;
    const std::int64_t d = toUnits(kPassStep);
    float value = 0.0f;
    std::int64_t index = 0;
    while (value < kCounterLimit) {
        const float next = value + kPassStep;
        const std::int64_t cur = toUnits(value);
        const std::int64_t step = toUnits(next) - cur;
        std::int64_t length = 0;
        if (value >= 0x1p-8f) {
            int exponent = 0;
            std::frexp(value, &exponent);  // value in [2^(exponent-1), 2^exponent)
            const std::int64_t top = toUnits(std::ldexp(1.0f, exponent));
            // values cur + j*step whose exact sum with d stays below the binade top all move by `step`
            if (top - d - cur > 0) length = (top - d - cur + step - 1) / step;
        }
        if (length >= 1) {
            runs.push_back({index, cur, step, length});
            value = fromUnits(cur + length * step);
            index += length;
        } else {
            runs.push_back({index, cur, 1, 1});
            value = next;
            index += 1;
        }
    }
    return runs;
}

const std::vector<PassRun>& passRuns() {
    static const std::vector<PassRun> runs = buildPassRuns();
    return runs;
}

// Molar amounts of the melt components that go into the crystals.
struct Removed {
    double si = 0, ti = 0, al = 0, fm = 0, ca = 0, na = 0, k = 0;
};

// Coefficient linear in temperature through its values at t0 and t0 + 50 degrees C.
double linear(double atT0, double atT50, double t, double t0 = 1200) {
    return atT0 + (atT0 - atT50) * (t0 - t) / 50;
}

}  // namespace

std::int64_t PlagioclasePassCount(float total) {
    if (!(total < kCounterLimit)) fault(kOverflow);  // the counter could never pass it
    if (total < 0.0f) return 0;
    const std::int64_t p = static_cast<std::int64_t>(std::floor(static_cast<double>(total) * kUnitsPerOne));
    const auto& runs = passRuns();
    auto it = std::upper_bound(runs.begin(), runs.end(), p,
                               [](std::int64_t v, const PassRun& r) { return v < r.start; });
    const PassRun& run = *std::prev(it);  // runs[0] starts at 0 <= p
    const std::int64_t j = std::min((p - run.start) / run.step, run.length - 1);
    return run.firstPass + j + 1;
}

float Liquidus(const Calculator& c) {
    const auto& ox = c.state.oxides;
    long double sum = ox[SiO2];
    for (OxideId id : {Al2O3, CaO, TiO2, MgO, FeO, Fe2O3, MnO, Na2O, K2O, P2O5}) sum += ox[id];
    const float anhydrous = f32(static_cast<double>(sum));
    const float dryShare = f32(100.0 - static_cast<double>(ox[H2O]));
    const double f = fdiv(dryShare, anhydrous);

    const double si = ox[SiO2] * f, al = ox[Al2O3] * f, ca = ox[CaO] * f, mg = ox[MgO] * f, fe = ox[FeO] * f,
                 na = ox[Na2O] * f, k = ox[K2O] * f, water = ox[H2O] * f;
    const double a = fdiv(al, si + al);
    const double b = fdiv(k + na, k + na + ca);
    const double mgRatio = mg <= 0 ? 0.0 : fdiv(mg, mg + fe);
    return f32(969 - 33.1 * water + 742.7 * a - 138 * b + 125.3 * mgRatio);
}

float VisShaw(const Calculator& c) {
    // AlO1.5 and FeO1.5: the doubled weight percent is a 32-bit value
    std::array<double, 12> n{};
    for (OxideId id : {SiO2, TiO2, Al2O3, Fe2O3, FeO, MnO, MgO, CaO, Na2O, K2O, P2O5, H2O}) {
        const double w = (id == Al2O3 || id == Fe2O3) ? static_cast<double>(f32(2.0 * wt(c, id))) : wt(c, id);
        n[id] = fdiv(w, mw(c, id));
    }
    double total = 0;
    for (double v : n) total += v;
    std::array<double, 12> x{};
    for (std::size_t i = 0; i < n.size(); ++i) x[i] = fdiv(n[i], total);

    // Shaw's partial slopes; SiO2 carries none of its own
    static constexpr std::array<double, 12> kSlope = {0, 4.5, 6.7, 3.4, 3.4, 3.4, 3.4, 4.5, 2.8, 2.8, 0, 2};
    const double xSi = x[SiO2];
    double sum = 0;
    for (std::size_t i = TiO2; i <= H2O; ++i) sum += x[i] * (kSlope[i] * xSi);
    const double s = fdiv(sum, 1 - xSi);
    const double u = f32(fdiv(1e4, c.state.cond.temperatureK));
    return f32(u * s - s * 1.5 - 6.4);
}

void VisShawSub(const Calculator& c, double& result) {
    const auto& norm = c.state.norm;
    const double meltDensity = 2.2 + 0.027 * (wt(c, Fe2O3) + wt(c, FeO) + wt(c, TiO2));
    double anhydrous = wt(c, SiO2);
    for (OxideId id : {Al2O3, CaO, TiO2, MgO, FeO, Fe2O3, MnO, Na2O, K2O, P2O5}) anhydrous += wt(c, id);
    const double g = f32(fdiv(anhydrous, 100 - wt(c, H2O)));

    auto moles = [&](OxideId id) { return fdiv(fdiv(wt(c, id), g), mw(c, id)); };
    double nSi = moles(SiO2), nTi = moles(TiO2), nFe2 = moles(FeO), nMn = moles(MnO), nMg = moles(MgO),
           nCa = moles(CaO), nNa = moles(Na2O), nK = moles(K2O), nP = moles(P2O5);
    double nAl = moles(Al2O3) / 2;
    const double nFe3 = moles(Fe2O3) / 2;
    double nH = fdiv(fdiv(c.state.water.dissolvedWater, g), 18.0152);
    double nFM = nFe3 + nFe2 + nMn + nMg;
    const double total = nSi + nTi + nAl + nFM + nCa + nNa + nK + nP + nH;

    // Normative minerals taken out of the melt, as molar amounts of the melt components. K (Mg/Fe partition)
    // and R (ferric/titanium) carry over from one mineral to the next when there is no ferrous iron.
    Removed r;
    double kMgFe = 0, rFeTi = 0;
    auto mineralMass = [&](double amount, double density) {
        return fdiv(amount * total * density, meltDensity);
    };
    if (norm.olivine > 0) {
        if (nFe2 > 0) kMgFe = fdiv(3.33 * nMg, nFe2);
        const double rho = 4.39 - fdiv(1.17 * kMgFe, 1 + kMgFe);
        const double m = mineralMass(norm.olivine, rho);
        r.si += 0.3333 * m;
        r.fm += 0.6667 * m;
    }
    if (norm.hypersthene > 0) {
        if (nFe2 > 0) kMgFe = fdiv(4.15 * nMg, nFe2);
        const double rho = 3.96 - fdiv(0.75 * kMgFe, 1 + kMgFe);
        const double m = mineralMass(norm.hypersthene, rho);
        r.si += 0.5 * m;
        r.fm += 0.5 * m;
    }
    if (norm.diopside + norm.acmite > 0) {
        if (nFe2 > 0) kMgFe = fdiv(5.53 * nMg, nFe2);
        const double rho = 3.56 - fdiv(0.26 * kMgFe, 1 + kMgFe);
        const double m = mineralMass(norm.diopside + norm.acmite, rho);
        r.si += 0.5 * m;
        r.fm += 0.25 * m;
        r.ca += 0.25 * m;
    }
    if (norm.quartz > 0) r.si += fdiv(norm.quartz * 2.65 * total, meltDensity);
    if (norm.albite + norm.anorthite > 0) {
        const float plagioclase = f32(norm.albite + norm.anorthite);
        const double kp = fdiv(3.68 * (nCa * nAl), nNa * nSi);
        const double rho = 2.62 + fdiv(0.14 * kp, 1 + kp);
        const double m = fdiv(0.001 * total * rho, meltDensity);
        const double anorthitePart = fdiv(0.2 * m * kp, 1 + kp);
        const double siStep = 0.6 * m, alStep = 0.2 * m, naStep = fdiv(0.2 * m, 1 + kp);
        // One pass per 0.001 wt% of plagioclase. The passes are repeated float64 additions, not a product, so
        // the rounding of each addition is kept; RepeatedSum gives the loop's sums without its 100 000 rounds.
        const std::int64_t passes = PlagioclasePassCount(plagioclase);
        r.si = RepeatedSum(r.si, siStep, -anorthitePart, passes);
        r.al = RepeatedSum(r.al, alStep, anorthitePart, passes);
        r.ca = RepeatedSum(r.ca, anorthitePart, passes);
        r.na = RepeatedSum(r.na, naStep, passes);
    }
    if (norm.orthoclase > 0) {
        const double m = mineralMass(norm.orthoclase, 2.62);
        r.si += 0.6 * m;
        r.al += 0.2 * m;
        r.k += 0.2 * m;
    }
    if (norm.ilmenite + norm.magnetite + norm.hematite > 0) {
        if (nFe2 > 0 && nTi > 0) rFeTi = fdiv(0.92 * nFe3 * nFe3, nFe2 * nTi);
        const double m = mineralMass(norm.ilmenite + norm.magnetite + norm.hematite, 5.18);
        r.ti += fdiv(0.12 * m, 1 + rFeTi);
        r.fm += 0.88 * m;
    }

    // Scale the removal to the crystal volume fraction.
    const double scale =
        f32(fdiv(0.01 * c.state.cond.crystalFraction, r.ti + r.al + r.fm + r.ca + r.k + r.si + r.na));
    r.si *= scale, r.ti *= scale, r.al *= scale, r.fm *= scale, r.ca *= scale, r.na *= scale, r.k *= scale;

    nSi -= r.si;
    nTi -= r.ti;
    nAl -= r.al;
    nFM -= r.fm;
    nCa -= r.ca;
    double alkali = (nNa - r.na) + nK - r.k;
    nH = fdiv(nH, 1 - r.si);

    const double renorm = fdiv(total, nSi + nTi + nAl + nFM + nCa + alkali + nP + nH);
    nSi *= renorm, nTi *= renorm, nAl *= renorm, nFM *= renorm, nCa *= renorm, alkali *= renorm, nP *= renorm,
        nH *= renorm;

    const double oxygens = nSi + nTi + nAl + nFM + nCa + (alkali + nP) / 2 + nH;
    const double slopeSum =
        fdiv((6.7 * nAl + 3.4 * nFM + 4.5 * (nCa + nTi) + 1.4 * alkali + 2 * nH) * nSi, oxygens * oxygens);
    const double s = fdiv(slopeSum, 1 - fdiv(nSi, oxygens));
    const long double bracket = 1e4L / static_cast<long double>(c.state.cond.temperatureK) - 1.5L;
    result = finite(static_cast<double>(s * bracket - static_cast<long double>(6.4)));
}

void ViscBW(const Calculator& c, double& result) {
    const auto& x = c.state.molar.moleFraction;
    const double t = c.state.cond.temperatureC;
    const double xSi = x[SiO2];

    // Coefficients D(T) of one silica range.
    struct Range {
        double si, ti, fe, mn, mg, ca, na, k, caAl, naAl, kAl, mgAl;
    };
    Range d{};  // SiO2, TiO2, FeO (total iron), MnO, MgO, CaO, Na2O, K2O, CaAl2O4, NaAlO2, KAlO2, MgAl2O4
    if (xSi > 0.75) {
        d = {linear(13.62, 12.8, t),
             0,
             linear(4.4, 5.1, t, 1250),
             linear(-4.59, -4.73, t, 1300),
             -0.6 + 0.59 * (1200 - t) / 100,
             linear(-2.5, -3.18, t),
             linear(-18.9, -18.65, t),
             linear(-15.19, -14.71, t),
             linear(2.1, 0.79, t),
             linear(19.5, 18.4, t),
             0,
             linear(1.5, -0.2, t)};
    } else if (xSi > 0.65) {
        d = {linear(13.22, 12.4, t),
             linear(-6.5, -6.61, t),
             linear(-3.9, -4.27, t),
             0,
             linear(-4.3, -3.93, t),
             linear(-2.86, -6.92, t),
             linear(-12.96, -12.2, t),
             linear(-10.2, -10.19, t),
             linear(4.8, 3.0, t),
             linear(3.34, 3.13, t),
             0,
             linear(3.6, 1.86, t)};
    } else if (xSi > 0.55) {
        d = {linear(12.32, 11.52, t),
             0,
             linear(-3.09, -5.38, t),
             0,
             linear(-3.1, -3.19, t),
             linear(-2.57, -4.29, t),
             linear(-8.68, -8.47, t),
             0,
             linear(1.85, 2.48, t),
             linear(5.63, 5.31, t),
             0,
             linear(-0.4, -3.5, t)};
    } else if (xSi > 0.45) {
        d = {linear(10.33, 9.5, t),
             0,
             linear(-3.4, -4.19, t),
             0,
             linear(-2.8, -2.72, t),
             linear(-1.4, -1.43, t),
             linear(-7.37, -7.21, t),
             0,
             linear(7.1, 6.09, t),
             linear(11.15, 10.59, t),
             0,
             0};
    } else {
        d = {linear(5.35, 5.02, t),
             linear(-2.2, -2.51, t),
             linear(-1.83, -2.51, t),
             linear(-3.6, -3.1, t),
             linear(2, 1.53, t),
             0.74 + 0.9 * (1200 - t) / 200,
             linear(-4.45, -4.69, t),
             0,
             linear(8.6, 7.7, t),
             0,
             0,
             0};
    }

    double l = d.si * xSi + d.ti * x[TiO2] + d.fe * c.state.molar.totalIronAsFeO + d.mn * x[MnO] +
               d.mg * x[MgO] + d.ca * x[CaO] + d.na * x[Na2O] + d.k * x[K2O];

    // Alumina is paired with lime first, then soda, potash, magnesia and manganese while any is left.
    double a = x[Al2O3], ca = x[CaO], na = x[Na2O], k = x[K2O], mg = x[MgO], mn = x[MnO];
    if (ca > a) ca = a;
    l = l + ca * d.caAl - ca * d.ca;
    a = a - ca;
    if (a > 0) {
        if (na > a) na = a;
        l = l + 2 * na * d.naAl - na * d.na;
        a = a - na;
    }
    if (a > 0) {
        if (k > a) k = a;
        l = l + 2 * k * d.kAl - k * d.k;
        a = a - k;
    }
    if (a > 0) {
        if (mg > a) mg = a;
        l = l + mg * d.mgAl - mg * d.mg;
        a = a - mg;
    }
    if (a > 0) {
        if (mn > a) mn = a;
        l = l + mn * d.mgAl - mn * d.mg;  // manganese aluminate takes the spinel coefficients
    }
    result = l;
}

}  // namespace velmora
