// The cation diagrams: R1-R2 (De la Roche et al. 1980) and the Jensen (1976) cation plot.
#include "diagram_set.h"

namespace velmora {

const Diagram& r1r2Diagram() {
    static const Diagram d = [] {
        Diagram g;
        g.name = "r1-r2";
        g.title = "R1-R2";
        g.citation = "De la Roche et al. (1980)";
        g.frame = DiagramFrame::Cartesian;
        return g;
    }();
    return d;
}

const Diagram& jensenDiagram() {
    static const Diagram d = [] {
        Diagram g;
        g.name = "jensen";
        g.title = "Jensen cation plot";
        g.citation = "Jensen (1976)";
        g.frame = DiagramFrame::Ternary;
        return g;
    }();
    return d;
}

}  // namespace velmora
