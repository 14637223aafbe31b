// The main window's own texts, character for character as they must appear (the odd spellings included: users
// have known them for years).
#pragma once

#include <QString>
#include <array>

namespace velmora::text {

inline const QString WindowTitle = QStringLiteral("Vokra Velmora");
inline const QString TitleSeparator = QStringLiteral(" - ");
inline const QString ProductTitle = QStringLiteral("Vokra Velmora");
inline const QString ProductDescription =
    QStringLiteral("VELMORA: Calculates IUGS  Volcanic Rock Classification, Densities, and Viscosities.");

inline const QString Banner =
    QStringLiteral("VELMORA: Calculates IUGS  Igneous Rock Classification, Densities, and Viscosities");
inline const QString BannerTip = QStringLiteral("Click for software use notice");

// Fields
inline const QString OxideTip = QStringLiteral("Type wt% (then press 'Enter')");
inline const QString Co2Tip = QStringLiteral("Enter this value only if primary calcite is present");
inline const QString TempTip = QStringLiteral("Enter magma temperature in degrees C");
inline const QString PresTip = QStringLiteral("Enter pressure in bars");
inline const QString PhiTip = QStringLiteral("Enter volume percent of crystals");
inline const QString DmTip = QStringLiteral("Enter average crystal/vesicle size");

// Option pair and check boxes
inline const QString Plutonic = QStringLiteral("Plutonic");
inline const QString Volcanic = QStringLiteral("Volcanic");
inline const QString AddWater = QStringLiteral("Add Water");
inline const QString AddWaterTip = QStringLiteral("Check to automatically add H2O to make total = 100 wt%");
inline const QString AutoPressure = QStringLiteral("Auto Pressure");
inline const QString AutoPressureTip =
    QStringLiteral("Check to automatically increase pressure to minimize H2O in excess of saturation");
inline const QString AdjustFe = QStringLiteral("Adjust Fe Ratio");
inline const QString AdjustFeTip = QStringLiteral("Check to adjust a zero value if Fe is present");
inline const QString FeSeparation = QStringLiteral("Fe Separation");

// Example box
inline const QString ChooseExample = QStringLiteral("Choose Example");
inline const QString Composition = QStringLiteral("Composition");

// Buttons
inline const QString Calculate = QStringLiteral("Calculate");
inline const QString CalculateTip = QStringLiteral("Calculate Norms and classifications");
inline const QString New = QStringLiteral("New");
inline const QString NewTip = QStringLiteral("Clear for new data entry");
inline const QString Open = QStringLiteral("Open");
inline const QString OpenTip = QStringLiteral("Open previously saved results");
inline const QString Save = QStringLiteral("Save");
inline const QString SaveTip = QStringLiteral("Save these results to a text file");
inline const QString Print = QStringLiteral("Print");
inline const QString PrintTip = QStringLiteral("Print these results to the default printer");
inline const QString Plot = QStringLiteral("TAS Plot");
inline const QString Preferences = QStringLiteral("Preferences");
inline const QString Help = QStringLiteral("Help");
inline const QString HelpTip = QStringLiteral("Brief help file");
inline const QString About = QStringLiteral("About");
inline const QString AboutTip = QStringLiteral("Version information, etc.");
inline const QString Exit = QStringLiteral("Exit");
inline const QString ExitTip = QStringLiteral("End this session");

// Frames, captions and headings
inline const QString OxidesFrame = QStringLiteral("Oxides (Wt%)");
inline const std::array<QString, 13> OxideCaption = {
    QStringLiteral("SiO2"), QStringLiteral("TiO2"), QStringLiteral("Al2O3"), QStringLiteral("Fe2O3"),
    QStringLiteral("FeO"),  QStringLiteral("MnO"),  QStringLiteral("MgO"),   QStringLiteral("CaO"),
    QStringLiteral("Na2O"), QStringLiteral("K2O"),  QStringLiteral("P2O5"),  QStringLiteral("H20"),
    QStringLiteral("C02")};
inline const QString Co2CaptionTip = QStringLiteral("Carbond dioxide for primary calcite");
inline const QString Total = QStringLiteral("Total");
inline const QString TotalTip = QStringLiteral("Total oxide weight percentage");
inline const QString ExcessWater = QStringLiteral("XS H20");
inline const QString ExcessWaterTip = QStringLiteral("Water in excess of saturation at P and T (Wt%)");
inline const QString ConditionsFrame = QStringLiteral("Conditions");
inline const std::array<QString, 4> ConditionCaption = {
    QStringLiteral("   T (C)"), QStringLiteral(" P (Bars)"), QStringLiteral("xtals (vol%)"),
    QStringLiteral("xtal/ves size (mm)")};
inline const std::array<QString, 4> ConditionCaptionTip = {
    QStringLiteral("Temperature (Celsius)"), QStringLiteral("Pressure (Bars)"),
    QStringLiteral("volume percent of crystals"), QStringLiteral("crystal/vesicle size")};
inline const QString NormFrame = QStringLiteral("CIPW Norms");
inline const QString Classification = QStringLiteral("Classification");
inline const QString FelsicTip = QStringLiteral("Ratio of felsic minerals (quartz/foid, plag, kspar)");
inline const QString Shand = QStringLiteral("Shand Classification");
inline const QString Iugs = QStringLiteral("Normative Classification (Q-A-P-F)");
inline const QString IugsTip = QStringLiteral("IUGS classification");
inline const QString BulkDensity = QStringLiteral("Bulk Density");
inline const QString ParticleDensity = QStringLiteral("Particle (Grain) Density");
inline const QString Texture = QStringLiteral("Texture:");
inline const QString TextureTip = QStringLiteral("Volcanic rock textural classification");
inline const QString VesicleTip = QStringLiteral("Vesicularity / tephra gas fraction");
inline const QString Liquidus = QStringLiteral("Liquidus Temperature (C)");
inline const QString Shaw = QStringLiteral("Shaw Viscosity (Pa-s)");
inline const QString ShawTip = QStringLiteral("Shaw approximation  (log Pacal-seconds)");
inline const QString EinsteinRoscoeTip = QStringLiteral("Einstein-Roscoe approximation  (log Pacal-seconds)");
inline const QString BottingaWeill = QStringLiteral("Bottinga-Weill Viscosicty (Pa-s)");
inline const QString BottingaWeillTip = QStringLiteral("Bottinga-Weil approximation (log Pacal-seconds)");
inline const QString Expansion = QStringLiteral("Volumetric Thermal Expansion Coeficient");

// Fixed norm captions (the norm itself renames Label20, Label21, Label48, Label39 and Label41).
struct NormCaption {
    const char* name;
    const char* caption;
    const char* tooltip;
};
inline constexpr std::array<NormCaption, 19> NormCaptions = {{{"Label20", "Qz", "Quartz"},
                                                              {"Label21", "Co", "Corundum"},
                                                              {"Label22", "Or", ""},
                                                              {"Label23", "Ab", ""},
                                                              {"Label24", "An", ""},
                                                              {"Label25", "Lc", ""},
                                                              {"Label26", "Ne", ""},
                                                              {"Label27", "Di", ""},
                                                              {"Label28", "Hy", ""},
                                                              {"Label29", "Ac", ""},
                                                              {"Label48", "Wo", "Wollastonite"},
                                                              {"Label31", "Ol", ""},
                                                              {"Label39", "Mt", ""},
                                                              {"Label40", "Il", ""},
                                                              {"Label41", "Hm", ""},
                                                              {"Label46", "Tn", "Sphene"},
                                                              {"Label47", "Ru", ""},
                                                              {"Label42", "Ap", ""},
                                                              {"Label45", "Cc", ""}}};

// Results files
inline const QString SaveTitle = QStringLiteral("Save Velmora Data");
inline const QString OpenTitle = QStringLiteral("Open Velmora Data");
inline const QString FileFilter = QStringLiteral("Velmora data (*.txt)");
// Open also finds the data sets it hands to the TAS diagram, and any file.
inline const QString OpenFilters =
    QStringLiteral("Velmora data (*.txt);;Data sets (*.csv *.tsv *.txt);;All files (*)");
inline const QString DefaultSuffix = QStringLiteral("txt");
inline const QString FileOpenError = QStringLiteral("File open error: ");
inline const QString NotResultsFile = QStringLiteral(
    "This is not a Velmora results file: its first line is not the \"VELMORA Results:\" line that Save "
    "writes.");
inline const QString FileSaveError = QStringLiteral("File save error: ");

// Handlers' error texts
inline const QString ComboError = QStringLiteral("Combo1 error: ");
inline const QString PlotError = QStringLiteral("cmdPlot error: ");

// Shared window procedures
inline const QString NoHelp =
    QStringLiteral("Unable to display Help Contents. There is no Help associated with this project.");
inline const QString HelpWindowTitle = QStringLiteral("Velmora Help");
inline const QString ClipWindowError = QStringLiteral("ClipWindow error: ");
inline const QString NoSystemInfo = QStringLiteral("System Information Is Unavailable At This Time");

}  // namespace velmora::text
