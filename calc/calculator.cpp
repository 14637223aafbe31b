#include "calculator.h"

namespace velmora {

Calculator::Calculator(Interaction& ui_, bool alternateNorm_, NumberLocale locale_)
    : ui(ui_), alternateNorm(alternateNorm_), locale(locale_) {}

}  // namespace velmora
