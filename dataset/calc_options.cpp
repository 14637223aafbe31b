#include "calc_options.h"

#include <clocale>
#include <cstring>
#include <utility>

#include "quote.h"

namespace velmora::dataset {

bool ArgumentReader::next() {
    if (inlineValue_) throw OptionError(std::string(argument_) + " takes no value");
    if (++at_ >= argc_) return false;
    argument_ = argv_[at_];
    if (const std::size_t eq = argument_.find('=');
        argument_.starts_with("--") && eq != std::string_view::npos) {
        inlineValue_ = std::string(argument_.substr(eq + 1));
        argument_ = argument_.substr(0, eq);
    }
    return true;
}

std::string ArgumentReader::value() {
    if (inlineValue_) return *std::exchange(inlineValue_, std::nullopt);
    if (at_ + 1 >= argc_) throw OptionError(std::string(argument_) + " needs a value");
    return argv_[++at_];
}

bool takeCalculationOption(std::string_view a, const std::function<std::string()>& value, RunOptions& run) {
    if (a == "--setting") {
        const std::string v = value();
        const std::optional<Setting> s = parseSetting(v);
        if (!s) throw OptionError("--setting must be plutonic or volcanic, not " + quoteCell(v));
        run.setting = *s;
    } else if (a == "--add-water") {
        run.addWater = true;
    } else if (a == "--auto-pressure") {
        run.autoPressure = true;
    } else if (a == "--adjust-fe") {
        run.adjustFe = true;
    } else if (a == "--alternate-norm") {
        run.alternateNorm = true;
    } else if (a == "--fe-separation") {
        run.feSeparation = true;
    } else if (a == "--fe-ratio") {
        run.feRatio = value();
    } else if (a == "--fe-scheme") {
        const std::string v = value();
        const std::optional<FeScheme> s = parseFeScheme(v);
        if (!s)
            throw OptionError("--fe-scheme must be le-maitre-volcanic, le-maitre-plutonic, middlemost, "
                              "ratio=R (0 to 1) or none, not " + quoteCell(v));
        run.feScheme = *s;
    } else if (a == "--tas-basis") {
        const std::string v = value();
        const std::optional<TasBasis> b = parseTasBasis(v);
        if (!b) throw OptionError("--tas-basis must be volatile-free or as-analysed, not " + quoteCell(v));
        run.tasBasis = *b;
    } else {
        return false;
    }
    return true;
}

NumberLocale environmentLocale() {
    NumberLocale loc;
    if (std::setlocale(LC_NUMERIC, "")) {
        const std::lconv* lc = std::localeconv();
        if (lc->decimal_point && std::strlen(lc->decimal_point) == 1) loc.decimal = lc->decimal_point[0];
        if (lc->thousands_sep && std::strlen(lc->thousands_sep) == 1) loc.group = lc->thousands_sep[0];
    }
    std::setlocale(LC_NUMERIC, "C");
    return loc;
}

}  // namespace velmora::dataset
