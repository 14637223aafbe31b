#include "tas_dataset.h"

#include <algorithm>
#include <unordered_map>

#include "csv_input.h"
#include "csv_reader.h"
#include "oxides.h"
#include "results_file.h"
#include "window_model.h"

namespace velmora {

namespace {

// Where the grouping column sits among the cells, or -1 without grouping.
long groupIndex(const std::vector<std::string>& header, const std::vector<cli::Column>& columns,
                const TasDataSetOptions& o, std::string& groupColumn) {
    if (!o.groupColumn.empty()) {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == o.groupColumn) {
                groupColumn = header[i];
                return static_cast<long>(i);
            }
        return -1;
    }
    if (o.groupByFirstOtherColumn)
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].kind == cli::Column::Extra) {
                groupColumn = header[i];
                return static_cast<long>(i);
            }
    return -1;
}

bool isOxideColumn(const std::string& cell) {
    try {
        const std::vector<cli::Column> c = cli::parseHeader({cell}, 0);
        return c.size() == 1 && c[0].kind == cli::Column::Field && idx(c[0].field) < kOxideCount;
    } catch (const cli::CsvError&) {
        return false;
    }
}

}  // namespace

TasNoOxideColumns::TasNoOxideColumns(long line)
    : cli::CsvError("This file has no oxide columns (SiO2, Al2O3, ...)", line) {}

bool hasOxideColumn(const std::vector<std::string>& header) {
    return std::any_of(header.begin(), header.end(), isOxideColumn);
}

std::size_t TasDataSet::pointCount() const {
    std::size_t n = 0;
    for (const TasDataGroup& g : groups) n += g.points.size();
    return n;
}

TasDataSet readTasDataSet(std::FILE* in, const TasDataSetOptions& options,
                          const std::function<void(long rows)>& progress, const std::atomic<bool>* cancel) {
    TasDataSet set;
    cli::CsvReader reader(in);
    std::vector<std::string> cells;
    if (!reader.next(cells)) return set;  // an empty input: an empty set
    const long headerLine = reader.recordLine();
    const std::vector<std::string> header = cells;
    if (!hasOxideColumn(header)) throw TasNoOxideColumns(headerLine);

    // The grouping column is accepted beside the input columns; without one named, the first column that is
    // no input column is (and it alone).
    std::vector<std::string> extras;
    if (!options.groupColumn.empty()) {
        if (std::find(header.begin(), header.end(), options.groupColumn) == header.end())
            throw cli::CsvError("no column '" + options.groupColumn + "' to group by", headerLine);
        extras.push_back(options.groupColumn);
    } else if (options.groupByFirstOtherColumn) {
        for (const std::string& h : header) {
            try {
                cli::parseHeader({h}, headerLine);
            } catch (const cli::CsvError&) {
                extras.push_back(h);
                break;
            }
        }
    }
    const std::vector<cli::Column> columns = cli::parseHeader(header, headerLine, extras);
    const long group = groupIndex(header, columns, options, set.groupColumn);

    RunOptions run = options.run;
    run.texts = false;  // only the point is wanted
    RowCalculator calc(run);
    RowInput row;
    std::string_view name;
    std::unordered_map<std::string, std::size_t> groupOf;
    if (group < 0) set.groups.emplace_back();
    while (reader.next(cells)) {
        cli::checkRow(columns, cells, reader.recordLine());
        ++set.rows;
        if (cancel && cancel->load(std::memory_order_relaxed)) throw TasReadCancelled();
        if (progress && set.rows % 4096 == 0) progress(set.rows);
        cli::toRowInput(columns, cells, row, name);
        calc.run(row);
        const Outcome outcome = calc.outcome();
        const Classification& k = calc.calculator().state.classes;
        if (outcome == Outcome::Error) {
            ++set.failed;
            continue;
        }
        if (outcome != Outcome::Ok || !k.tasPoint) {
            ++set.stopped;
            continue;
        }
        std::size_t g = 0;
        if (group >= 0) {
            // Grouped by the text as shown: a name spelt in Latin-1 in one row and UTF-8 in another is one
            // group.
            const std::string key = mixedToUtf8(cells[static_cast<std::size_t>(group)]);
            const auto [it, added] = groupOf.try_emplace(key, set.groups.size());
            if (added) set.groups.push_back({key, {}, {}});
            g = it->second;
        }
        TasDataGroup& target = set.groups[g];
        target.points.push_back({k.tasSilica, k.tasTotalAlkali});
        if (options.keepLabels) target.labels.push_back(mixedToUtf8(name));
    }
    if (progress) progress(set.rows);
    if (group < 0 && set.groups.front().points.empty()) set.groups.clear();
    // Vectors grown by doubling may hold twice the room their points need: a set of a million rows stays
    // the size of its points.
    for (TasDataGroup& g : set.groups) {
        g.points.shrink_to_fit();
        g.labels.shrink_to_fit();
    }
    set.groups.shrink_to_fit();
    set.groupColumn = mixedToUtf8(set.groupColumn);
    return set;
}

bool insideTasFrame(TasLayout layout, const TasXY& p) {
    const TasLayoutData& d = tasLayoutData(layout);
    return p.x >= d.sio2.min && p.x <= d.sio2.max && p.y >= d.alkali.min && p.y <= d.alkali.max;
}

std::size_t pointsInsideFrame(TasLayout layout, const TasDataGroup& group) {
    std::size_t n = 0;
    for (const TasXY& p : group.points) n += insideTasFrame(layout, p) ? 1 : 0;
    return n;
}

}  // namespace velmora
