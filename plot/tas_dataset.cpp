#include "tas_dataset.h"

#include <algorithm>
#include <unordered_map>

#include "csv_input.h"
#include "csv_reader.h"
#include "quote.h"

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
    std::vector<TasDataGroup> kept;
    TasDataSet set = readTasDataSet(in, options, [&](std::size_t g, const TasXY& p, std::string_view name) {
        if (g >= kept.size()) kept.resize(g + 1);
        kept[g].points.push_back(p);
        if (options.keepLabels) kept[g].labels.emplace_back(name);
    });
    for (std::size_t g = 0; g < kept.size() && g < set.groups.size(); ++g) {
        set.groups[g].points = std::move(kept[g].points);
        set.groups[g].labels = std::move(kept[g].labels);
    }
    return set;
}

TasDataSet readTasDataSet(std::FILE* in, const TasDataSetOptions& options, const TasPointSink& sink) {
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
            throw cli::CsvError("no column " + cli::quoteCell(options.groupColumn) + " to group by",
                                headerLine);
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
    std::size_t points = 0;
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
        if (outcome != Outcome::Ok || !k.tasPoint) {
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
        ++points;
        sink(g, {k.tasSilica, k.tasTotalAlkali}, options.keepLabels ? name : std::string_view());
    }
    if (group < 0 && points == 0) set.groups.clear();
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
