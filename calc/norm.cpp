// The CIPW norm (Cross, Iddings, Pirsson & Washington 1902): the molar proportions are allotted to normative
// minerals in a fixed order, a silica deficit is met by converting silica-rich minerals into silica-poor ones,
// and the molar amounts are turned into weights with rounded formula weights and scaled to 100.
//
// The alternate norm (started with "/t") puts excess alumina with ferrous iron into hercynite instead of
// magnetite, excess lime into sphene instead of wollastonite, quartz and corundum into mullite, and reports the
// ferric iron as iron metal.
#include "calculator.h"
#include "presentation.h"
#include "fault.h"

namespace velmora {

namespace {

// Combines two stocks as far as the smaller goes: returns that amount, takes it from the larger and leaves the
// smaller at 0. On a tie the second stock is the one used up.
double combine(double& first, double& second) {
    if (first >= second) {
        const double amount = second;
        first -= second;
        second = 0;
        return amount;
    }
    const double amount = first;
    second -= first;
    first = 0;
    return amount;
}

}  // namespace

void Calculator::cipwNorm() {
    std::array<double, kOxideCount>& p = state.molar.molarProportion;
    CipwNorm& n = state.norm;
    const bool alt = alternateNorm;

    p[FeO] += p[MnO];

    if (p[CaO] > 3.3 * p[P2O5]) {
        n.apatite = p[P2O5];
        p[CaO] -= 3.3 * p[P2O5];
    }

    n.ilmenite = combine(p[FeO], p[TiO2]);

    // All the CO2 becomes calcite, whatever lime is left; the lime may run negative.
    if (p[CO2] > 0 && p[CaO] > 0) {
        n.calcite = p[CO2];
        p[CaO] -= p[CO2];
    }

    // Provisional amounts (or', ab', ...), settled by the silica balance below.
    double orP = 0, abP = 0, anP = 0, tnP = 0, acP = 0, ksP = 0, nsP = 0, diP = 0, woP = 0, hyP = 0;

    if (p[Al2O3] >= p[K2O]) {
        orP = p[K2O];
        p[Al2O3] -= p[K2O];
        p[K2O] = 0;
        abP = combine(p[Al2O3], p[Na2O]);
        if (p[CaO] > 0) anP = combine(p[Al2O3], p[CaO]);
        n.corundum = p[Al2O3];
    } else {
        orP = p[Al2O3];
        p[K2O] -= p[Al2O3];
        p[Al2O3] = 0;
        ksP = p[K2O];
    }

    if (p[Na2O] > 0) {
        acP = combine(p[Na2O], p[Fe2O3]);
        if (p[Na2O] > 0) nsP = p[Na2O];
    }

    if (alt) {
        if (p[FeO] > p[Al2O3]) {
            n.hercynite = p[Al2O3];
            p[FeO] -= p[Al2O3];
            p[Al2O3] = 0;
            n.corundum = 0;
        } else {
            n.hercynite = p[FeO];
            p[Al2O3] -= p[FeO];
            n.corundum -= p[FeO];
            p[FeO] = 0;
        }
    } else if (p[Fe2O3] > 0 && p[FeO] > 0) {
        n.magnetite = combine(p[Fe2O3], p[FeO]);
    }

    n.hematite = p[Fe2O3];

    const double femg = p[FeO] + p[MgO];
    n.mgNumber = femg > 0 ? p[MgO] / femg : 0.0;

    if (p[CaO] >= p[FeO] + p[MgO]) {
        diP = p[FeO] + p[MgO];
        p[CaO] -= diP;
        p[MgO] = 0;
        p[FeO] = 0;
    } else {
        diP = p[CaO];
        p[MgO] -= n.mgNumber * p[CaO];
        p[FeO] -= (1 - n.mgNumber) * p[CaO];
        p[CaO] = 0;
    }

    if (!alt && p[CaO] > 0) {
        woP = p[CaO];
        p[CaO] = 0;
    }

    if (p[FeO] + p[MgO] > 0) {
        hyP = p[FeO] + p[MgO];
        p[MgO] = 0;
        p[FeO] = 0;
    }

    // In the standard norm the wollastonite step has taken all remaining lime, so sphene and rutile arise only
    // in the alternate norm.
    if (p[TiO2] > 0 && p[CaO] > 0) {
        tnP = combine(p[TiO2], p[CaO]);
        if (p[TiO2] > 0) n.rutile = p[TiO2];
    }

    const double required = 6 * orP + 6 * abP + 2 * anP + tnP + 4 * acP + ksP + nsP + 2 * diP + woP + hyP;

    n.orthoclase = orP;
    n.albite = abP;
    n.anorthite = anP;
    n.sphene = tnP;
    n.acmite = acP;
    n.potassiumMetasilicate = ksP;
    n.sodiumMetasilicate = nsP;
    n.diopside = diP;
    n.wollastonite = woP;
    n.hypersthene = hyP;

    if (p[SiO2] >= required) {
        n.quartz = p[SiO2] - required;
        if (alt && n.corundum > 0) {
            if (n.corundum >= 1.5 * n.quartz) {
                n.mullite = 1.5 * n.quartz;
                n.corundum -= 1.5 * n.quartz;
                n.quartz = 0;
            } else {
                n.mullite = (2.0 / 3.0) * n.corundum;
                n.quartz -= (2.0 / 3.0) * n.corundum;
                n.corundum = 0;
            }
        }
    } else {
        silicaDeficit(required - p[SiO2], orP, abP, tnP, diP, woP, hyP);
    }

    weighAndScale();
}

// Meets a silica deficit D by converting, in turn, hypersthene to olivine, sphene to perovskite, albite to
// nepheline, orthoclase to leucite, wollastonite and diopside to calcium orthosilicate (and olivine), and
// leucite to kaliophilite, stopping as soon as the deficit is settled.
void Calculator::silicaDeficit(double d, double orP, double abP, double tnP, double diP, double woP, double hyP) {
    CipwNorm& n = state.norm;
    if (d < hyP / 2) {
        n.olivine = d;
        n.hypersthene = hyP - 2 * d;
        return;
    }
    n.olivine = hyP / 2;
    n.hypersthene = 0;
    d -= hyP / 2;

    if (tnP > 0) {
        if (d < tnP) {
            n.sphene = tnP - d;
            n.perovskite = d;
            return;
        }
        n.perovskite = tnP;
        n.sphene = 0;
        d -= tnP;
    }

    if (abP > 0) {
        if (d < 4 * abP) {
            n.nepheline = d / 4;
            n.albite = abP - d / 4;
            return;
        }
        n.nepheline = abP;
        n.albite = 0;
        d -= 4 * abP;
    }

    double leuciteBefore = 0;  // lc''
    if (orP > 0) {
        if (d < 2 * orP) {
            n.leucite = d / 2;
            n.orthoclase = orP - d / 2;
            return;
        }
        leuciteBefore = orP;
        n.orthoclase = 0;
        n.leucite = leuciteBefore;
        d -= 2 * orP;
    }

    if (woP > 0) {
        if (d < woP / 2) {
            n.calciumOrthosilicate = d;
            n.wollastonite = woP - 2 * d;
            return;
        }
        n.calciumOrthosilicate = woP / 2;
        n.wollastonite = 0;
        d -= woP / 2;
    }

    if (d < diP) {
        n.calciumOrthosilicate += d / 2;
        n.olivine += d / 2;
        n.diopside = diP - d;
        return;
    }
    n.calciumOrthosilicate += diP / 2;
    n.olivine += diP / 2;
    n.diopside = 0;
    d -= diP;

    // Leucite turns into kaliophilite only as far as there is leucite; a deficit beyond that stays unsettled.
    // (Swapping the two when leucite came out negative made leucite out of a potash-free rock.)
    if (!(d / 2 > leuciteBefore)) {
        n.kaliophilite = d / 2;
        n.leucite = leuciteBefore - d / 2;
    } else {
        n.kaliophilite = leuciteBefore;
        n.leucite = 0;
    }
}

void Calculator::weighAndScale() {
    CipwNorm& n = state.norm;
    const bool alt = alternateNorm;
    const double mg = n.mgNumber;
    auto weigh = [](double& mineral, double factor) {
        mineral = finite(mineral * factor);
        if (mineral < 0) mineral = 0;
    };
    weigh(n.quartz, 60.1);
    weigh(n.corundum, 102);
    weigh(n.orthoclase, 556);
    weigh(n.albite, 524);
    weigh(n.anorthite, 278);
    weigh(n.leucite, 436);
    weigh(n.nepheline, 284);
    weigh(n.diopside, 217 * mg + 248 * (1 - mg));
    weigh(n.hypersthene, 100 * mg + 132 * (1 - mg));
    weigh(n.acmite, 462);
    if (alt) n.wollastonite = 0;
    else weigh(n.wollastonite, 116);
    weigh(n.olivine, 141 * mg + 204 * (1 - mg));
    weigh(n.magnetite, alt ? 168 : 232);
    weigh(n.ilmenite, 152);
    weigh(n.hematite, alt ? 112 : 160);
    weigh(n.sphene, 196);
    weigh(n.rutile, 79.9);
    weigh(n.apatite, 310);
    weigh(n.calcite, 100);
    weigh(n.kaliophilite, 316);
    weigh(n.perovskite, 136);
    weigh(n.calciumOrthosilicate, 172);
    weigh(n.potassiumMetasilicate, 154);
    weigh(n.sodiumMetasilicate, 122);
    // Mullite and hercynite are not bounded at zero.
    n.mullite = finite(n.mullite * 264.1);
    n.hercynite = alt ? finite(n.hercynite * 173.8) : 0.0;

    const float s1 = f32(n.quartz + n.corundum + n.mullite + n.orthoclase + n.albite + n.anorthite + n.leucite +
                         n.nepheline + n.diopside + n.hypersthene + n.acmite + n.wollastonite + n.hercynite);
    const float s2 = f32(s1 + n.olivine + n.ilmenite + n.apatite + n.calcite + n.sphene + n.rutile + n.perovskite +
                         n.kaliophilite + n.calciumOrthosilicate + n.potassiumMetasilicate + n.sodiumMetasilicate);

    if (!feSeparation()) {
        n.normRawTotal = f32(n.magnetite + n.hematite + s2);
        n.normScale = f32(fdiv(100, n.normRawTotal));
        n.magnetite *= n.normScale;
        n.hematite *= n.normScale;
    } else {
        // Fe separation: the iron oxides are reported at a tenth of their weight and the rest fills up to 100.
        n.magnetite /= 10;
        n.hematite /= 10;
        n.normScale = f32(fdiv(100 - n.magnetite - n.hematite, s2));
        n.normRawTotal = s2;
    }
    const double k = n.normScale;
    for (double* m : {&n.quartz, &n.corundum, &n.mullite, &n.orthoclase, &n.albite, &n.anorthite, &n.leucite,
                      &n.nepheline, &n.diopside, &n.hypersthene, &n.acmite, &n.wollastonite, &n.hercynite,
                      &n.olivine, &n.ilmenite, &n.apatite, &n.calcite, &n.sphene, &n.rutile, &n.perovskite,
                      &n.kaliophilite, &n.calciumOrthosilicate, &n.potassiumMetasilicate, &n.sodiumMetasilicate})
        *m *= k;
}

// The last touches of the norm before it is shown: with the alternate norm the ferric iron is reported as iron
// metal, magnetite and hematite together.
void Calculator::displayNorm() {
    CipwNorm& n = state.norm;
    if (alternateNorm) n.hematite = n.magnetite + n.hematite;
    n.maficNormSum = f32(n.olivine + n.diopside + n.hypersthene + n.acmite);
    if (texts) showNorm(*this);
}

}  // namespace velmora
