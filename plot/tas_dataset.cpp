#include "tas_dataset.h"

#include <algorithm>
#include <unordered_map>

#include "csv_input.h"
#include "csv_reader.h"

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

}  // namespace

std::size_t TasDataSet::pointCount() const {
    std::size_t n = 0;
    for (const TasDataGroup& g : groups) n += g.points.size();
    return n;
}

TasDataSet readTasDataSet(std::FILE* in, const TasDataSetOptions& options) {
    TasDataSet set;
    cli::CsvReader reader(in);
    std::vector<std::string> cells;
    if (!reader.next(cells)) return set;  // an empty input: an empty set
    const long headerLine = reader.recordLine();
    const std::vector<std::string> header = cells;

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
        cli::toRowInput(columns, cells, row, name);
        calc.run(row);
        const Outcome outcome = calc.outcome();
        const Classification& k = calc.calculator().state.classes;
        if (outcome == Outcome::Error) {
            ++set.failed;
            continue;
        }
        const std::optional<TasPoint> point = tasPointOf(calc.calculator().state, run.tasBasis);
        if (outcome != Outcome::Ok || !k.tasPoint || !point) {
            ++set.stopped;
            continue;
        }
        std::size_t g = 0;
        if (group >= 0) {
            const std::string& key = cells[static_cast<std::size_t>(group)];
            const auto [it, added] = groupOf.try_emplace(key, set.groups.size());
            if (added) set.groups.push_back({key, {}, {}});
            g = it->second;
        }
        TasDataGroup& target = set.groups[g];
        target.points.push_back({point->silica, point->alkali});
        if (options.keepLabels) target.labels.emplace_back(name);
    }
    if (group < 0 && set.groups.front().points.empty()) set.groups.clear();
    set.basis = run.tasBasis;
    return set;
}

bool insideTasFrame(TasLayout layout, const TasXY& p) {
    const TasLayoutData& d = tasLayoutData(layout);
    return p.x >= d.sio2.min && p.x <= d.sio2.max && p.y >= d.alkali.min && p.y <= d.alkali.max;
}

std::size_t pointsBeyondFrame(TasLayout layout, const TasDataSet& set) {
    std::size_t n = 0;
    for (const TasDataGroup& g : set.groups) n += g.points.size() - pointsInsideFrame(layout, g);
    return n;
}

std::size_t pointsInsideFrame(TasLayout layout, const TasDataGroup& group) {
    std::size_t n = 0;
    for (const TasXY& p : group.points) n += insideTasFrame(layout, p) ? 1 : 0;
    return n;
}

}  // namespace velmora
