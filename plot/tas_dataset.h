// A whole data set as TAS points: every row of an input CSV calculated as the window calculates one analysis,
// and its point kept, grouped by one column. The point is the values record's: the analysis recalculated to
// 100 % free of H2O and CO2 as the IUGS places it (or, on request, the window's own point).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "csv_reader.h"
#include "dataset.h"
#include "diagram.h"
#include "tas_layout_data.h"
#include "values_table.h"

namespace velmora {

struct TasDataGroup {
    std::string name;                 // the grouping column's text; empty without grouping
    std::vector<TasXY> points;        // SiO2 wt%, Na2O + K2O wt%
    std::vector<std::string> labels;  // the rows' names, beside points, when they are kept
};

// The groups a set keeps apart: the rows of any further group go into one group of their own, the set's
// last, drawn alike, so that memory and figure stay bounded however many values the column has (a sample's
// name taken for a group, say).
inline constexpr std::size_t kTasMaxGroups = 256;

// A row that gave no point on a diagram, and why.
struct TasLeftOutRow {
    // NoPoint: calculated, but without a point on the set's described diagram (a quantity it plots has no
    // value).
    enum Kind { Stopped, Failed, Beyond, NoPoint };
    long row = 0;         // the data row's number (1: the first row under the header)
    long line = 0;        // the file's line where the row starts
    std::string name;     // the row's name (UTF-8)
    std::string reason;   // one line: the message that ended the row, or where its point lies
    Kind kind = Failed;
    // Beyond: the point, and on which diagrams it falls beyond the frame (for a set on a described diagram,
    // both say whether it is beyond that diagram's frame).
    TasXY point{0, 0};
    bool beyondLeBas = false;
    bool beyondCox = false;
    bool leftOutOf(TasLayout layout) const {
        return kind != Beyond || (layout == TasLayout::Cox ? beyondCox : beyondLeBas);
    }
};

struct TasDataSet {
    std::string groupColumn;                  // empty: one group for every row
    // In the order their first row came; beyond kTasMaxGroups groups, one more (no name) holds the rows of
    // all the others.
    std::vector<TasDataGroup> groups;
    std::size_t otherGroups = 0;              // how many groups that last one holds; 0: none beyond the limit
    long rows = 0;                            // rows read
    long stopped = 0;                         // rows whose calculation stopped with a message (no point)
    long failed = 0;                          // rows refused by the reader or whose calculation took its error exit
    long noPoint = 0;                         // rows calculated without a point on the described diagram
    // The diagram whose coordinates the points are in (TasDataSetOptions::diagram); null: the TAS point.
    const Diagram* diagram = nullptr;
    std::string firstProblem;                 // "row N: " and the reason of the first row left out
    // What the reader chose for the whole file (the header's line, a units row, the name column, conditions,
    // iron, rows without an analysis left out), each said once.
    std::vector<std::string> notes;
    TasBasis basis = TasBasis::VolatileFree;  // the basis of the points
    // The columns the points can be grouped by (the user's own, the name and the setting), as the header
    // writes them, in file order.
    std::vector<std::string> columns;
    // Beside columns, for a set whose points were kept: the number of groups a column's texts make when it
    // would make a grouping (2 to 12, fewer than the points, no number among them), else 0.
    std::vector<int> columnGroups;
    bool groupPicked = false;  // groupColumn was picked from the values (TasDataSetOptions::groupByRepeats)
    // The rows left out (stopped, failed, or beyond the frame of either diagram), in file order; at most
    // kLeftOutKept of them, leftOutMore counts the rest.
    static constexpr std::size_t kLeftOutKept = 10000;
    std::vector<TasLeftOutRow> leftOut;
    long leftOutMore = 0;
    // Every row as velmora-cli's values format gives it, when the options keep it (keepTable); else null.
    std::shared_ptr<const ValuesTable> table;

    std::size_t pointCount() const;
    bool grouped() const { return !groupColumn.empty(); }
    // The number of different values of the grouping column among the rows with a point.
    std::size_t groupCount() const {
        return otherGroups > 0 ? groups.size() - 1 + otherGroups : groups.size();
    }
};

struct TasDataSetOptions {
    RunOptions run;
    dataset::DatasetOptions dataset;  // how the cells are read
    // The column whose texts group the points (any of the user's columns, "name" and "setting" too); empty:
    // no grouping.
    std::string groupColumn;
    // Without a groupColumn: group by the first column that is not an input column (a suite, a locality).
    bool groupByFirstOtherColumn = false;
    // Without a groupColumn: group by the column whose texts repeat into the fewest groups, 2 to 12 of them
    // (a rock type, a suite, a locality); a column named so is taken before others. Only the reading that
    // keeps its points picks so; the set says which column it took (groupPicked).
    bool groupByRepeats = false;
    bool keepLabels = false;  // keep each row's name for a label beside its point
    bool keepTable = false;   // keep every row's values record, messages and input (TasDataSet::table)
    // The points on this described diagram (diagramPoint of each row's values record) instead of TAS; a row
    // without one is left out (TasLeftOutRow::NoPoint) and counted in noPoint.
    const Diagram* diagram = nullptr;
};

// Why a calculated row has no point on the diagram: the first quantity it plots that has no value, or the
// apices that do not make a share each; empty when it has one.
std::string noPointReason(const Diagram& d, const ValuesRecord& row);
// The point of the table's row on the diagram (null: the TAS point), when it has one.
std::optional<TasXY> tablePoint(const ValuesTable& table, std::size_t row, const Diagram* diagram);

// A header without a single oxide column: not a file of analyses at all (its first column is not taken as
// the group then).
struct TasNoOxideColumns : dataset::CsvError {
    explicit TasNoOxideColumns(long line);
};
// Reading stopped by the caller's cancel flag.
struct TasReadCancelled : std::exception {
    const char* what() const noexcept override { return "cancelled"; }
};

// Of columns with these numbers of groups (and names), the index of the one a reading with groupByRepeats
// picks, or -1: 2 to 12 groups, fewer groups than points, no text a number; a name like a rock type,
// group, suite or locality first, then the fewest groups, then the first.
struct TasGroupCandidate {
    std::string name;
    std::size_t groups = 0;
    std::size_t points = 0;
    bool numeric = false;  // a text that is not blank reads as a number
};
long pickGroupColumn(const std::vector<TasGroupCandidate>& candidates);

// The message that ended a row, on one line: the last one (for a calculation's error exit, with the
// "Calculate error" notice before it), line breaks taken out.
std::string leftOutReason(const std::vector<std::string>& messages);

// Whether any cell of a header row names an oxide column.
bool hasOxideColumn(const std::vector<std::string>& header);
// Whether a file is a data set as the reader finds its header: some line (below a title or a line of commas,
// in UTF-8 or UTF-16) names an analysis column. Reads `in` from where it stands.
bool isDataSet(std::FILE* in);

// Reads a data set (a header row naming the oxide, condition, name and setting columns, in the forms
// compilations write them, and the user's own columns, found below a title or a line of commas) with the
// data-set reader and calculates every row with an analysis.
// Throws dataset::CsvError for malformed input, or when the grouping column is missing from the header
// (TasNoOxideColumns when no column is an oxide); no partial data set is returned. Texts from the file are
// kept as UTF-8, bytes that are not taken as Latin-1, as velmora-cli reads them. `progress` (optional) is told
// the rows read every few thousand rows; a set `cancel` flag ends the reading with TasReadCancelled. The
// set's vectors hold no more room than their points need.
TasDataSet readTasDataSet(std::FILE* in, const TasDataSetOptions& options,
                          const std::function<void(long rows)>& progress = {},
                          const std::atomic<bool>* cancel = nullptr);

// Each point as its row is calculated: the index of its group in the set's groups, the point, and the row's
// name (empty unless the options keep labels).
using TasPointSink = std::function<void(std::size_t group, const TasXY& point, std::string_view name)>;
// The same reading with the points given to `sink` and not kept: the set returned has its groups (no points)
// and its row counts, and memory does not grow with the rows.
TasDataSet readTasDataSet(std::FILE* in, const TasDataSetOptions& options, const TasPointSink& sink,
                          const std::function<void(long rows)>& progress = {},
                          const std::atomic<bool>* cancel = nullptr);

// Whether a point falls inside the diagram's frame (edges included); how many of a group's points do.
bool insideTasFrame(TasLayout layout, const TasXY& p);
std::size_t pointsInsideFrame(TasLayout layout, const TasDataGroup& group);
// The points of the whole set beyond the diagram's frame (they keep their fields, but are not drawn).
std::size_t pointsBeyondFrame(TasLayout layout, const TasDataSet& set);

}  // namespace velmora
