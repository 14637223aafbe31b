// The reader of data sets, one for every front end (velmora-cli's values formats, velmora-plot, the window's
// data-set layer and the Python module): which column is which, what each cell says, and a row of a published
// compilation (total iron only, LOI, H2O+ and H2O-, minor oxides, below-detection codes) as the calculation's
// input.
//
// Column names are data: one table, a row per spelling, folded once (case, surrounding blanks, a
// weight-percent decoration such as " (wt%)", "_wt%", " wt.%" or "_wt_pct") and then looked up exactly. Every
// column the table does not name is the user's own (a sample, a locality, a group) and goes through to the
// output unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "calc_options.h"
#include "csv_reader.h"
#include "values.h"

namespace velmora::dataset {

enum class ColumnRole {
    Field,       // an input field of the window (an oxide of the calculation, or a condition)
    FeOTotal,    // total iron as FeO
    Fe2O3Total,  // total iron as Fe2O3
    Loi,         // loss on ignition
    H2OPlus,     // structural water
    H2OMinus,    // moisture
    Minor,       // a minor oxide the calculation does not use
    Name,
    SettingColumn,
    User,     // the user's own column
    Ignored,  // read by no one and not passed through (FeO beside Fe2O3 read as total iron)
};

struct ColumnSpelling {
    std::string_view spelling;  // as the refusal lists it
    ColumnRole role;
    Ctl field = Ctl::txtSi;  // Field: which one
};

// The table of recognised column names.
std::span<const ColumnSpelling> columnSpellings();

// A column name folded for the look-up: blanks around it and a weight-percent decoration dropped, letters in
// lower case. A name of one character keeps its case: `T` and `P` are temperature and pressure, `S` and `F`
// sulfur and fluorine, while `t` or `s` are a user's own.
std::string foldColumnName(std::string_view name);

struct DatasetColumn {
    ColumnRole role = ColumnRole::User;
    Ctl field = Ctl::txtSi;
    std::string_view canonical;  // the table's spelling; empty for a user column
    std::string header;          // as the file writes it
};

struct DatasetHeader {
    std::vector<DatasetColumn> columns;  // one per header cell
    std::vector<std::size_t> user;       // the user's columns, in file order
    bool anyOxide = false;               // an oxide, total iron or minor oxide column is there
    // The row's name: the `name` column, else the first of the usual spellings (`Sample`, `Sample ID`, `Label`,
    // `ID` ...), which stays one of the user's columns too; -1 when none.
    long name = -1;
    // The file's own total of the analysis (`Total`, `Sum`, `sumMaj` ...), also one of the user's columns; -1
    // when none.
    long total = -1;
    // The choices made on the columns (which one is the name, which are conditions, Fe2O3 as total iron, H2O-
    // as moisture), each said once for the whole file.
    std::vector<std::string> notes;

    // The column a --group names: the header text exactly, or else its folded form; -1 when none.
    long find(std::string_view name) const;
};

// Reads the header. Throws CsvError for a recognised column given twice (`SiO2` and `SIO2`), or for a column
// one edit away from an oxide's name (`Al203`, `SiO`, `MgO.`), naming what it resembles; each refusal lists
// the accepted names.
//
// The one-edit rule (an insertion, deletion, substitution or swap of neighbours) is kept to where a typing
// error is the likely reading: it compares with the oxide names of three characters or more only, and never
// refuses a chemical element's symbol (`Ba`, `Ni`, `Co`: trace elements in ppm), a name with '#' (`Mg#`,
// `Fe#`), or a well-formed oxide of another element (`Y2O3` beside `V2O3`, `CuO` beside `CoO`).
//
// With `unused` (the Python module), a recognised column given twice is no refusal: the one spelt as the
// table spells it (else the first) is used and the other goes into `unused`, as does a user column named as
// an oxide.
struct DatasetOptions;
DatasetHeader parseDatasetHeader(const std::vector<std::string>& header, long line,
                                 std::vector<std::string>* unused = nullptr);
DatasetHeader parseDatasetHeader(const std::vector<std::string>& header, long line,
                                 std::vector<std::string>* unused, const DatasetOptions& options);

// Whether a header cell names a column of the analysis (an oxide, total iron, LOI, water, a minor oxide): what
// tells a header line from a title or a line of commas above it.
bool namesAnalysisColumn(std::string_view cell);

// The refusal of a file in which no line names an analysis column, the same from every front end.
std::string noAnalysisColumnMessage();

// The accepted names, for messages.
std::string acceptedColumnNames();

// How to read the cells.
struct DatasetOptions {
    char delimiter = 0;               // 0: from the header line
    bool decimalComma = false;        // ',' is the decimal mark, '.' is not accepted
    bool loiAsWater = false;          // LOI is the water of rows that give none
    bool halfBelowDetection = false;  // "<x" reads as x/2 instead of 0
    bool feResplit = false;  // re-split the iron of every row by the scheme, measured splits included
    // Fe2O3 beside FeO: by default both measured; `fe2o3IsTotal` reads Fe2O3 as total iron and leaves FeO out.
    bool fe2o3IsTotal = false;
    // Fe2O3 with neither FeO nor a total-iron column: by default total iron (as XRF tables write it);
    // `fe2o3AsMeasured` keeps it as ferric iron.
    bool fe2o3AsMeasured = false;
    bool allowIronFree = false;    // rows without any iron are meant: calculated, not refused
    bool h2oMinusAsWater = false;  // H2O- added to H2O+ as the rock's water (by default moisture, left out)
    // For a caller that only calculates the values (the Python module): a field given as a number whose
    // 32-bit value is known goes to the calculation as that value, its text written only where a step reads
    // it (RowInput::untexted); the row's field texts are then not all there to show.
    bool fieldsByValue = false;
};

// Takes a data-set option (--delimiter, --decimal-comma, --loi, --below-detection, --fe-resplit,
// --fe2o3-is-total, --fe2o3-as-measured, --allow-iron-free, --h2o-minus) into `o`;
// false when `option` is none. Throws OptionError for a value it cannot take.
bool takeDatasetOption(std::string_view option, const std::function<std::string()>& value, DatasetOptions& o);

// One cell: its text as the file writes it, or a number a caller already has (the Python module's numeric
// columns); a missing number is NaN.
struct DatasetCell {
    std::string_view text;
    double number = std::numeric_limits<double>::quiet_NaN();
    bool numeric = false;
    // A whole number as the caller had it (an integer column), for messages that quote the cell as written.
    enum class Whole : unsigned char { No, Signed, Unsigned } whole = Whole::No;
    std::uint64_t wholeBits = 0;
};

// A row read: the calculation's input, or the reason the row is refused.
struct DatasetRow {
    RowInput input;
    std::string_view name;
    bool refused = false;               // an error row: not calculated
    std::vector<std::string> messages;  // the reader's own, before the calculation's
    double inputTotal = std::numeric_limits<double>::quiet_NaN();  // raw total of the analysis, wt%
    double loi = std::numeric_limits<double>::quiet_NaN();
    bool quietNormalisation = false;  // the raw total is within 98-102 %: no routine normalisation notice
    std::size_t ironMessage = 0;      // of messages: the reader's Middlemost split, when input.middlemost

    std::array<std::string, kFieldCount> text;  // the field texts `input` points to
};

// Reads one row (cells indexed by header column) into `out`; `out.input` may point into the cells' texts.
// `setting` and `scheme` are the run's: rows without a setting column take `setting`, total-iron rows are
// split by `scheme`, by default Le Maitre (1976) for the row's setting.
void readDatasetRow(const DatasetHeader& header, std::span<const DatasetCell> cells,
                    const DatasetOptions& options, Setting setting, const FeScheme& scheme, DatasetRow& out);

// Whether any analysis cell of the row (oxide, total iron, LOI, water, minor oxide) holds a value, a number or
// a below-detection one: rows without (blank, commas only, a note) are no analyses at all.
bool hasAnalysisValue(const DatasetHeader& header, std::span<const DatasetCell> cells,
                      const DatasetOptions& options);

// Calculates a read row: the outcome, the values record with the input total and LOI, and the row's messages
// (the reader's, then the calculation's, without the routine normalisation notice where the row asks so),
// returned as a reference to the calculator's own, the row's or `scratch`, valid until the next row.
const std::vector<std::string>& calculateDatasetRow(RowCalculator& calc, const DatasetRow& row,
                                                    Outcome& outcome, std::vector<std::string>& scratch,
                                                    ValuesRecord& values);

}  // namespace velmora::dataset
