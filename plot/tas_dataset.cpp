#include "tas_dataset.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "csv_reader.h"
#include "dataset.h"
#include "dataset_file.h"
#include "quote.h"
#include "utf8_text.h"

namespace velmora {

TasNoOxideColumns::TasNoOxideColumns(long line)
    : cli::CsvError(cli::noAnalysisColumnMessage(), line) {}

bool hasOxideColumn(const std::vector<std::string>& header) {
    try {
        return cli::parseDatasetHeader(header, 0).anyOxide;
    } catch (const cli::CsvError&) {
        return true;  // refused for a column like an oxide's name: meant as a data set
    }
}

namespace {

// The different texts of a column beyond the kept groups, counted by a 64-bit hash each in an open-addressed
// table: 16 to 32 bytes a text, where a set of strings would take a hundred. Two texts of a million share
// a hash with a chance of about 3e-8.
class DistinctTexts {
public:
    // True when the text was not seen before.
    bool insert(std::string_view text) {
        std::uint64_t h = std::hash<std::string_view>{}(text);
        if (h == 0) h = 1;  // 0 marks an empty slot
        if ((count_ + 1) * 2 > slots_.size()) grow();
        std::size_t i = static_cast<std::size_t>(h) & (slots_.size() - 1);
        while (slots_[i] != 0) {
            if (slots_[i] == h) return false;
            i = (i + 1) & (slots_.size() - 1);
        }
        slots_[i] = h;
        ++count_;
        return true;
    }
    std::size_t size() const { return count_; }

private:
    void grow() {
        std::vector<std::uint64_t> old(std::max<std::size_t>(64, slots_.size() * 2), 0);
        old.swap(slots_);
        for (std::uint64_t h : old) {
            if (h == 0) continue;
            std::size_t i = static_cast<std::size_t>(h) & (slots_.size() - 1);
            while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = h;
        }
    }
    std::vector<std::uint64_t> slots_;
    std::size_t count_ = 0;
};

}  // namespace

bool isDataSet(std::FILE* in) {
    try {
        cli::DatasetFile file(in, {});
        return file.open();
    } catch (const cli::NoAnalysisColumns&) {
        return false;
    } catch (const cli::NotTextError&) {
        return false;
    } catch (const cli::CsvError&) {
        return true;  // refused for a column like an oxide's name, or a malformed line: meant as a data set
    }
}

std::size_t TasDataSet::pointCount() const {
    std::size_t n = 0;
    for (const TasDataGroup& g : groups) n += g.points.size();
    return n;
}

TasDataSet readTasDataSet(std::FILE* in, const TasDataSetOptions& options,
                          const std::function<void(long rows)>& progress, const std::atomic<bool>* cancel) {
    std::vector<TasDataGroup> kept;
    TasDataSet set = readTasDataSet(
        in, options,
        [&](std::size_t g, const TasXY& p, std::string_view name) {
            if (g >= kept.size()) kept.resize(g + 1);
            kept[g].points.push_back(p);
            if (options.keepLabels) kept[g].labels.emplace_back(name);
        },
        progress, cancel);
    for (std::size_t g = 0; g < kept.size() && g < set.groups.size(); ++g) {
        set.groups[g].points = std::move(kept[g].points);
        set.groups[g].labels = std::move(kept[g].labels);
        // Vectors grown by doubling may hold twice the room their points need: a set of a million rows
        // stays the size of its points.
        set.groups[g].points.shrink_to_fit();
        set.groups[g].labels.shrink_to_fit();
    }
    set.groups.shrink_to_fit();
    return set;
}

TasDataSet readTasDataSet(std::FILE* in, const TasDataSetOptions& options, const TasPointSink& sink,
                          const std::function<void(long rows)>& progress, const std::atomic<bool>* cancel) {
    TasDataSet set;
    cli::DatasetFile file(in, options.dataset);
    try {
        if (!file.open()) return set;  // an empty input: an empty set
    } catch (const cli::NoAnalysisColumns& e) {
        // Not a file of analyses at all: no column is taken as the group then.
        throw TasNoOxideColumns(e.line);
    }
    const long headerLine = file.headerLine();
    const cli::DatasetHeader& header = file.header();

    // The grouping column: any of the user's columns (or name, setting); without one named, the first user
    // column that has a name.
    long group = -1;
    if (!options.groupColumn.empty()) {
        group = header.find(options.groupColumn);
        if (group < 0) throw cli::CsvError("no column " + cli::quoteCell(options.groupColumn) + " to group by", headerLine);
    } else if (options.groupByFirstOtherColumn) {
        for (std::size_t i : header.user)
            if (!header.columns[i].header.empty()) {
                group = static_cast<long>(i);
                break;
            }
    }
    if (group >= 0) set.groupColumn = utf8OrLatin1(header.columns[static_cast<std::size_t>(group)].header);

    RunOptions run = options.run;
    run.texts = false;  // only the point is wanted
    const FeScheme scheme = run.feScheme;
    run.feScheme = FeScheme{};  // the reader splits the iron
    run.locale = NumberLocale{};
    RowCalculator calc(run);
    std::vector<cli::DatasetCell> datasetCells;
    cli::DatasetRow row;
    std::vector<std::string> messages;
    ValuesRecord values;
    std::unordered_map<std::string, std::size_t> groupOf;
    DistinctTexts others;
    std::size_t points = 0;
    std::string label;
    if (group < 0) set.groups.emplace_back();
    cli::CsvRecord cells;
    while (file.next(cells)) {
        ++set.rows;
        if (cancel && cancel->load(std::memory_order_relaxed)) throw TasReadCancelled();
        if (progress && set.rows % 4096 == 0) progress(set.rows);
        datasetCells.resize(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) datasetCells[i].text = cells[i];
        cli::readDatasetRow(header, datasetCells, options.dataset, run.setting, scheme, row);
        Outcome outcome = Outcome::None;
        const std::vector<std::string>& said = cli::calculateDatasetRow(calc, row, outcome, messages, values);
        const Classification& k = calc.calculator().state.classes;
        const std::optional<TasPoint> point = tasPointOf(calc.calculator().state, run.tasBasis);
        if (outcome != Outcome::Ok || !k.tasPoint || !point) {
            ++(outcome == Outcome::Error ? set.failed : set.stopped);
            if (set.firstProblem.empty())
                set.firstProblem = "row " + std::to_string(file.rowNumber()) + ": " +
                                   (said.empty() ? std::string("no TAS point") : said.front());
            continue;
        }
        std::size_t g = 0;
        if (group >= 0) {
            // Grouped by the text as shown: a name spelt in Latin-1 in one row and UTF-8 in another is one group.
            const std::string key = utf8OrLatin1(cells[static_cast<std::size_t>(group)]);
            if (const auto it = groupOf.find(key); it != groupOf.end()) {
                g = it->second;
            } else if (groupOf.size() < kTasMaxGroups) {
                g = set.groups.size();
                groupOf.emplace(key, g);
                set.groups.push_back({key, {}, {}});
            } else {
                g = kTasMaxGroups;
                if (set.groups.size() == kTasMaxGroups) set.groups.emplace_back();
                others.insert(key);
            }
        }
        ++points;
        if (options.keepLabels) label = utf8OrLatin1(row.name);
        sink(g, {point->silica, point->alkali}, options.keepLabels ? std::string_view(label) : std::string_view());
    }
    if (progress) progress(set.rows);
    for (const std::string& note : file.notes()) set.notes.push_back(utf8OrLatin1(note));
    if (group < 0 && points == 0) set.groups.clear();
    set.otherGroups = others.size();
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
