#include "classify.h"

#include <string>

#include "calculator.h"
#include "fault.h"
#include "presentation.h"

namespace velmora {

namespace {

// The two lines of a two-part name share one label text, separated by a carriage return.
constexpr const char* kLineBreak = "\r";

std::string twoLines(const std::string& first, const std::string& second) { return first + kLineBreak + second; }

// The foid-bearing and foid plutonic names carry the dominant foid in angle brackets; nepheline wins ties
// (kaliophilite alone counts as nepheline).
std::string foidTag(const CipwNorm& n) { return n.nepheline >= n.leucite ? "<Nepheline>" : "<Leucite>"; }

// Feldspars over the raw norm total: a plagioclase-rich rock this feldspathic is an anorthosite.
bool anorthositic(const CipwNorm& n) {
    return fdiv(n.orthoclase + n.anorthite + n.albite, static_cast<double>(n.normRawTotal)) >= 0.85;
}

std::string dioriteOrGabbro(float mafic, const char* diorite, const char* gabbro) {
    return mafic >= 35.0f ? gabbro : diorite;
}

std::string granitePlutonic(float P) {
    if (P <= 0.1f) return "ALKALI-FELDSPAR GRANITE";
    if (P <= 0.35f) return twoLines("GRANITE", "(SYENOGRANITE)");
    if (P <= 0.65f) return twoLines("GRANITE", "(MONZOGRANITE)");
    if (P <= 0.9f) return "GRANODIORITE";
    return "TONALITE";
}

std::string quartzSyenitePlutonic(float P, float M, const CipwNorm& n) {
    if (P <= 0.1f) return "ALKALI-FELDSPAR QUARTZ SYENITE";
    if (P <= 0.35f) return "QUARTZ SYENITE";
    if (P <= 0.65f) return "QUARTZ MONZONITE";
    if (P <= 0.9f) return dioriteOrGabbro(M, "QUARTZ MONZODIORITE", "QUARTZ MONZOGABBRO");
    if (anorthositic(n)) return "QUARTZ ANORTHOSITE";
    return dioriteOrGabbro(M, "QUARTZ DIORITE", "QUARTZ GABBRO");
}

std::string syenitePlutonic(float P, float M, const CipwNorm& n) {
    if (P <= 0.1f) return "ALKALI-FELDSPAR SYENITE";
    if (P <= 0.35f) return "SYENITE";
    if (P <= 0.65f) return "MONZONITE";
    if (P < 0.9f) return dioriteOrGabbro(M, "MONZODIORITE", "MONZOGABBRO");
    if (anorthositic(n)) return "ANORTHOSITE";
    return dioriteOrGabbro(M, "DIORITE", "GABBRO");
}

std::string foidBearingPlutonic(float P, float M, const CipwNorm& n) {
    const std::string bearing = foidTag(n) + "-bearing ";
    if (P <= 0.1f) return bearing + "ALKALI-FELDSPAR SYENITE";
    if (P <= 0.35f) return bearing + "SYENITE";
    if (P <= 0.65f) return bearing + "MONZONITE";
    if (P < 0.9f) return bearing + dioriteOrGabbro(M, "MONZODIORITE", "MONZOGABBRO");
    return bearing + dioriteOrGabbro(M, "DIORITE", "GABBRO");
}

// The foid field has one middle division (0.1 to 0.5) where the saturated fields have two.
std::string foidPlutonic(float P, float M, const CipwNorm& n) {
    const std::string foid = foidTag(n) + " ";
    if (P <= 0.1f) return foid + "SYENITE";
    if (P <= 0.5f) return foid + "MONZOSYENITE";
    if (P < 0.9f) return foid + dioriteOrGabbro(M, "MONZODIORITE", "MONZOGABBRO");
    return foid + dioriteOrGabbro(M, "DIORITE", "GABBRO");
}

std::string rhyoliteVolcanic(float P) {
    if (P <= 0.1f) return "ALKALI RHYOLITE";
    if (P <= 0.35f) return "RHYOLITE";
    if (P <= 0.65f) return "RHYODACITE";
    if (P <= 0.9f) return "DACITE";
    return "QUARTZ ANDESITE";
}

std::string quartzTrachyteVolcanic(float P) {
    if (P <= 0.1f) return "ALKALI QUARTZ TRACHYTE";
    if (P <= 0.35f) return "QUARTZ TRACHYTE";
    if (P <= 0.65f) return "QUARTZ LATITE";
    return "ANDESITE";
}

// Plagioclase-rich rocks near silica saturation: tholeiites above it, olivine and alkali basalts below
// (the alkali names from 5 % net foid on).
std::string basaltVolcanic(double q, float s, double ol) {
    if (q > 0.0) return s > 54.0f ? "ANDESITE" : "THOLEITIC BASALT";
    if (ol > 4.0) return q < -0.05 ? "ALKALI OLIVINE-BASALT" : "OLIVINE BASALT";
    return q < -0.05 ? "ALKALI BASALT" : "BASALT";
}

// The QAPF trachyte-latite field, refined by silica into the total alkali-silica sub-names (Le Bas et al. 1986).
std::string trachyteVolcanic(double q, float P, float s, double ol) {
    if (P >= 0.9f) return basaltVolcanic(q, s, ol);
    enum Column { Andesitic, BasalticAndesitic, Basaltic };
    const Column col = s > 55.0f ? Andesitic : (s > 52.0f ? BasalticAndesitic : Basaltic);
    static constexpr const char* kTrachyandesite[] = {"(TRACHYANDESITE)", "(BASALTIC TRACHYANDESITE)",
                                                      "(TRACHYBASALT)"};
    if (P <= 0.1f) return twoLines("ALKALI TRACHYTE", kTrachyandesite[col]);
    if (P <= 0.35f) return twoLines("TRACHYTE", kTrachyandesite[col]);
    if (P <= 0.65f) {
        return twoLines("LATITE", col == BasalticAndesitic ? "(BASALTIC TRACHYANDESITE/MUGEARITE)"
                                                           : kTrachyandesite[col]);
    }
    if (col != Basaltic) return twoLines("LATITE-ANDESITE", kTrachyandesite[col]);
    return twoLines("LATITE-BASALT", P < 0.87f ? "(TRACHYBASALT/HAWAIITE)" : "(TRACHYBASALT or HAWAIITE)");
}

// Magnesian tephrites and foidites (MgO of 12 % or more) are picritic.
std::string withPicrite(std::string name, float m) { return m >= 12.0f ? name + " (PICRITE)" : name; }

std::string phonoliteVolcanic(float P, float m, double ol) {
    if (P <= 0.25f) return "PHONOLITE";
    if (P <= 0.5f) return "TEPHRITIC PHONOLITE";
    if (P <= 0.75f) return "PHONOLITIC TEPHRITE";
    return withPicrite(ol > 0.0 ? twoLines("BASANITE", "(OLIVINE TEPHRITE)") : "TEPHRITE", m);
}

std::string foiditeVolcanic(float P, float m) {
    return withPicrite(P <= 0.5f ? twoLines("PHONOLITIC FOIDITE", "(LEUCITITE)")
                                 : twoLines("TEPHRITIC FOIDITE", "(NEPHELINITE)"),
                       m);
}

}  // namespace

bool ComputeFelsicRatios(Calculator& c) {
    const CipwNorm& n = c.state.norm;
    FelsicRatios& fr = c.state.felsic;

    const double felsicSum =
        n.quartz + n.anorthite + n.albite + n.orthoclase + n.nepheline + n.kaliophilite + n.leucite;
    if (felsicSum == 0.0) {
        c.ui.message("Error", MsgIcon::None, MsgButtons::Ok, kAppTitle);
        return false;
    }

    // Feldspar split: nepheline and kaliophilite go with the alkali feldspars, leucite with plagioclase. Each
    // stored step is a 32-bit value, which shows at the 0.65 and 0.01 thresholds.
    const float alkali = f32(n.orthoclase + n.albite + n.nepheline + n.kaliophilite);
    const float plag = f32(n.anorthite + n.leucite);
    float r;
    if (n.orthoclase > 0.0) {
        r = f32(fdiv(plag, static_cast<double>(plag) + alkali));
        // Stretches the potassic rocks' plagioclase share onto the QAPF scale; from 0.65 on it is left as is.
        if (r < 0.65f) {
            r = f32(r * 2.6);
            if (r > 1.0f) r = 1.0f;
        }
    } else if (n.albite + n.anorthite > 0.0) {
        r = f32(fdiv(plag, n.albite + n.anorthite));  // exceeds 1 when leucite outweighs albite
    } else {
        r = f32(fdiv(plag, static_cast<double>(plag) + alkali));  // quartz alone divides 0 by 0
    }
    if (alkali < 0.01f && r == 0.0f) r = 0.5f;
    if (r < 0.01f && alkali == 0.0f) r = 0.5f;
    fr.plagioclaseRatio = r;
    fr.alkaliFeldsparRatio = f32(1.0 - r);
    fr.plagioclasePercent = f32(100.0 * fr.plagioclaseRatio);
    fr.alkaliFeldsparPercent = f32(100.0 * fr.alkaliFeldsparRatio);

    const double foids = n.nepheline + n.kaliophilite + n.leucite;
    fr.netQuartzFraction = (n.quartz - foids) / 100.0;
    fr.foidFraction = foids / 100.0;

    if (c.texts) showFelsicRatios(c);
    return true;
}

void ClassifyShand(Calculator& c) {
    const double q = c.state.felsic.netQuartzFraction;
    const double A = c.state.molar.aluminaMoleFraction;
    const double CNK = c.state.molar.calcAlkaliMoleFraction;
    const double NK = c.state.molar.alkaliMoleFraction;

    const char* saturation = q >= 0.1 ? "Silica oversaturated"
                             : q >= 0.0 ? "Silica saturated"
                                        : "Silica undersaturated";

    // Shand's alumina saturation; the tests overlap in rocks without lime, where the later one decides.
    const char* shand = nullptr;
    if (A > CNK) shand = "Peraluminous";
    if (A < CNK && A > NK + 0.01) shand = "Metaluminous";
    if (A < NK + 0.01 && A > NK - 0.01) shand = "Subaluminous";
    if (A < NK - 0.01) shand = "Peralkaline";
    // Null only at an exact boundary, where the label keeps its text.
    c.state.classes.shandClass = shand;
    c.state.classes.silicaSaturation = saturation;
    if (c.texts) showShand(c);
}

void NameRock(Calculator& c) {
    if (c.model.optPlut && c.state.norm.maficNormSum > 60.0f) {
        NameUltramafic(c);
    } else {
        if (c.model.optPlut) {
            NamePlutonic(c);
        } else {
            NameVolcanic(c);
        }
        CarbonatiteOverride(c);
    }
    if (c.texts) showRockName(c);
}

void NameUltramafic(Calculator& c) {
    const CipwNorm& n = c.state.norm;
    const double mafics = n.olivine + n.diopside + n.hypersthene + n.acmite;
    const double olivineShare = fdiv(n.olivine, mafics);

    // Olivine-orthopyroxene-clinopyroxene triangle (Streckeisen 1976). The pyroxene ratio counts half the
    // diopside as enstatite component and acmite as clinopyroxene; a dunite has no pyroxene to divide by.
    std::string name;
    if (olivineShare >= 0.8) {
        name = twoLines("PERIDOTITE", "(Dunite)");
    } else {
        const double orthoShare = fdiv(n.hypersthene + n.diopside / 2.0, n.diopside + n.hypersthene + n.acmite);
        const auto byPyroxene = [orthoShare](const char* ortho, const char* clino, const char* both) {
            return orthoShare >= 0.85 ? ortho : (orthoShare <= 0.15 ? clino : both);
        };
        if (olivineShare > 0.4) {
            name = twoLines("PERIDOTITE", byPyroxene("(Harzburgite)", "(Wehrlite)", "(Lherzolite)"));
        } else if (olivineShare > 0.2) {
            name = twoLines("PYROXENITE", byPyroxene("(Olivine Orhtopyroxenite)", "(Olivine Clinopyroxenite)",
                                                     "(Olivine Websterite)"));
        } else {
            name = twoLines("PYROXENITE", byPyroxene("(Orthopyroxenite)", "(Clinopyroxenite)", "(Websterite)"));
        }
    }
    Classification& k = c.state.classes;
    k.rockName = std::move(name);
    k.maficRatios = true;
    k.olivinePercent = 100.0 * n.olivine / mafics;
    k.orthopyroxenePercent = 100.0 * n.hypersthene / mafics;
    k.clinopyroxenePercent = 100.0 * (n.diopside + n.acmite) / mafics;
}

void NamePlutonic(Calculator& c) {
    const CipwNorm& n = c.state.norm;
    const double q = c.state.felsic.netQuartzFraction;
    const float P = c.state.felsic.plagioclaseRatio;
    const float M = n.maficNormSum;

    std::string name;
    if (q > 0.9) {
        name = "QUARTZOLITE (SILEXITE)";
    } else if (q > 0.6) {
        name = "Quartz-rich GRANITOID";
    } else if (q > 0.2) {
        name = granitePlutonic(P);
    } else if (q > 0.15) {
        name = quartzSyenitePlutonic(P, M, n);
    } else if (q >= 0.0) {
        name = syenitePlutonic(P, M, n);
    } else if (q > -0.1) {
        name = foidBearingPlutonic(P, M, n);
    } else if (q > -0.6) {
        name = foidPlutonic(P, M, n);
    } else {
        name = P <= 0.5f ? "LEUCITOITE" : "NEPHELINOITE";
    }
    c.state.classes.rockName = std::move(name);
}

void NameVolcanic(Calculator& c) {
    const double q = c.state.felsic.netQuartzFraction;
    const float P = c.state.felsic.plagioclaseRatio;
    const float s = c.state.oxides[SiO2];
    const float m = c.state.oxides[MgO];
    const double ol = c.state.norm.olivine;

    std::string name;
    if (q > 0.2) {
        name = rhyoliteVolcanic(P);
    } else if (q > 0.15) {
        name = quartzTrachyteVolcanic(P);
    } else if (q > -0.1) {
        name = trachyteVolcanic(q, P, s, ol);
    } else if (q > -0.35) {
        name = phonoliteVolcanic(P, m, ol);
    } else if (q > -0.75) {
        name = foiditeVolcanic(P, m);
    } else {
        name = P <= 0.5f ? "LEUCITITE" : "NEPHELINITE";
    }
    c.state.classes.rockName = std::move(name);
}

void CarbonatiteOverride(Calculator& c) {
    // Silica-poor rocks whose norm is mostly calcite are carbonatites whatever their felsic ratios.
    if (c.state.oxides[SiO2] < 25.0f && c.state.norm.calcite > 25.0) c.state.classes.rockName = "CARBONATITE";
}

}  // namespace velmora
