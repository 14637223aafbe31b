#include "tas_dataset.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <unordered_map>

#include "csv_reader.h"
#include "dataset.h"
#include "quote.h"
#include "utf8_text.h"

namespace velmora {

TasNoOxideColumns::TasNoOxideColumns(long line)
    : cli::CsvError("This file has no oxide columns (SiO2, Al2O3, ...)", line) {}

bool hasOxideColumn(const std::vector<std::string>& header) {
    try {
        return cli::parseDatasetHeader(header, 0).anyOxide;
    } catch (const cli::CsvError&) {
        return true;  // refused for a column like an oxide's name: meant as a data set
    }
}

std::size_t TasDataSet::pointCount() const {
    std::size_t n = 0;
    for (const TasDataGroup& g : groups) n += g.points.size();
    return n;
}

namespace {

std::string foldedName(std::string_view name) {
    std::string out;
    for (char c : name)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
    return out;
}

// How well a column's name says it is a grouping: 0 best, larger worse.
int groupNameRank(std::string_view name) {
    static constexpr std::string_view kNames[] = {"rocktype", "group", "suite", "locality", "lithology",
                                                  "unit",     "formation", "volcano", "location", "region"};
    const std::string f = foldedName(name);
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (f == kNames[i]) return static_cast<int>(i);
    for (std::size_t i = 0; i < 4; ++i)
        if (f.find(kNames[i]) != std::string::npos) return static_cast<int>(std::size(kNames) + i);
    return 1000;
}

bool looksNumeric(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (t.empty()) return true;
    std::size_t i = 0, digits = 0;
    if (t[i] == '-' || t[i] == '+') ++i;
    for (; i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.' || t[i] == ','); ++i)
        digits += t[i] >= '0' && t[i] <= '9';
    if (digits > 0 && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    }
    return digits > 0 && i == t.size();
}

// The columns a reading with groupByRepeats watches: each point's group code per column while the column has
// at most 12 texts; a column beyond that is dropped. A column of one text so far keeps no codes (all 0).
struct RepeatWatch {
    static constexpr std::size_t kMaxGroups = 12;
    struct Column {
        std::size_t index = 0;
        std::vector<std::string> texts;  // the groups, in the order their first point came
        std::vector<std::uint8_t> codes;  // per point; empty while there is one text
        bool numeric = true;
        bool dropped = false;
    };
    std::vector<Column> columns;
    std::size_t points = 0;

    void add(const std::vector<std::string>& cells) {
        for (Column& c : columns) {
            if (c.dropped) continue;
            const std::string key = utf8OrLatin1(cells[c.index]);
            if (c.numeric && !looksNumeric(key)) c.numeric = false;
            std::size_t code = std::find(c.texts.begin(), c.texts.end(), key) - c.texts.begin();
            if (code == c.texts.size()) {
                if (c.texts.size() == kMaxGroups) {
                    c.dropped = true;
                    c.texts = {};
                    c.codes = {};
                    continue;
                }
                c.texts.push_back(key);
            }
            if (code > 0 && c.codes.empty()) c.codes.assign(points, 0);
            if (!c.codes.empty()) c.codes.push_back(static_cast<std::uint8_t>(code));
        }
        ++points;
    }
};

TasDataSet readRows(std::FILE* in, const TasDataSetOptions& options, const TasPointSink& sink,
                    const std::function<void(long rows)>& progress, const std::atomic<bool>* cancel,
                    RepeatWatch* watch) {
    TasDataSet set;
    cli::CsvReader reader(in, {}, options.dataset.delimiter);
    std::vector<std::string> cells;
    if (!reader.next(cells)) return set;  // an empty input: an empty set
    const long headerLine = reader.recordLine();
    const cli::DatasetHeader header = cli::parseDatasetHeader(cells, headerLine);
    // Not a file of analyses at all: no column is taken as the group then.
    if (!header.anyOxide) throw TasNoOxideColumns(headerLine);

    for (std::size_t i = 0; i < header.columns.size(); ++i) {
        const cli::DatasetColumn& c = header.columns[i];
        const bool own = c.role == cli::ColumnRole::User || c.role == cli::ColumnRole::Name ||
                         c.role == cli::ColumnRole::SettingColumn;
        if (!own || c.header.empty()) continue;
        set.columns.push_back(utf8OrLatin1(c.header));
        if (watch) watch->columns.push_back({i, {}, {}, true, false});
    }

    // The grouping column: any of the user's columns (or name, setting); without one named, the first user
    // column that has a name.
    long group = -1;
    if (!options.groupColumn.empty()) {
        group = header.find(options.groupColumn);
        if (group < 0) throw cli::CsvError("no column " + cli::quoteCell(options.groupColumn) + " to group by", headerLine);
    } else if (options.groupByFirstOtherColumn && !watch) {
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
    std::size_t points = 0;
    std::string label;
    auto leftOut = [&set](TasLeftOutRow r) {
        if (set.leftOut.size() < TasDataSet::kLeftOutKept)
            set.leftOut.push_back(std::move(r));
        else
            ++set.leftOutMore;
    };
    if (group < 0) set.groups.emplace_back();
    std::shared_ptr<ValuesTable> table;
    std::vector<std::string_view> userCells;
    if (options.keepTable) {
        std::vector<std::string> userNames;
        for (std::size_t i : header.user) userNames.push_back(header.columns[i].header);
        table = std::make_shared<ValuesTable>(std::move(userNames));
        set.table = table;
    }
    while (reader.next(cells)) {
        if (cells.size() != header.columns.size())
            throw cli::CsvError("row has " + std::to_string(cells.size()) + " cells, the header has " +
                                    std::to_string(header.columns.size()),
                                reader.recordLine());
        ++set.rows;
        if (cancel && cancel->load(std::memory_order_relaxed)) throw TasReadCancelled();
        if (progress && set.rows % 4096 == 0) progress(set.rows);
        datasetCells.resize(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) datasetCells[i].text = cells[i];
        cli::readDatasetRow(header, datasetCells, options.dataset, run.setting, scheme, row);
        Outcome outcome = Outcome::None;
        const std::vector<std::string>& said = cli::calculateDatasetRow(calc, row, outcome, messages, values);
        if (table) {
            userCells.clear();
            for (std::size_t i : header.user) userCells.push_back(cells[i]);
            table->append(set.rows, row.name, outcome, said, values, userCells, row.input);
        }
        const Classification& k = calc.calculator().state.classes;
        const std::optional<TasPoint> point = tasPointOf(calc.calculator().state, run.tasBasis);
        if (outcome != Outcome::Ok || !k.tasPoint || !point) {
            const bool failed = outcome == Outcome::Error;
            ++(failed ? set.failed : set.stopped);
            std::string reason = said.empty() ? std::string("no TAS point") : leftOutReason(said);
            if (set.firstProblem.empty()) set.firstProblem = "row " + std::to_string(set.rows) + ": " + reason;
            leftOut({set.rows, reader.recordLine(), utf8OrLatin1(row.name), std::move(reason),
                     failed ? TasLeftOutRow::Failed : TasLeftOutRow::Stopped});
            continue;
        }
        const TasXY xy{point->silica, point->alkali};
        const bool outLeBas = !insideTasFrame(TasLayout::LeBas, xy);
        const bool outCox = !insideTasFrame(TasLayout::Cox, xy);
        if (outLeBas || outCox) {
            TasLeftOutRow r{set.rows, reader.recordLine(), utf8OrLatin1(row.name), {}, TasLeftOutRow::Beyond};
            char text[96];
            std::snprintf(text, sizeof text, "beyond the frame: SiO2 %.4g, Na2O + K2O %.4g wt%%", xy.x, xy.y);
            r.reason = text;
            r.point = xy;
            r.beyondLeBas = outLeBas;
            r.beyondCox = outCox;
            leftOut(std::move(r));
        }
        std::size_t g = 0;
        if (group >= 0) {
            // Grouped by the text as shown: a name spelt in Latin-1 in one row and UTF-8 in another is one group.
            const std::string key = utf8OrLatin1(cells[static_cast<std::size_t>(group)]);
            const auto [it, added] = groupOf.try_emplace(key, set.groups.size());
            if (added) set.groups.push_back({key, {}, {}});
            g = it->second;
        }
        if (watch) watch->add(cells);
        ++points;
        if (options.keepLabels) label = utf8OrLatin1(row.name);
        sink(g, xy, options.keepLabels ? std::string_view(label) : std::string_view());
    }
    if (progress) progress(set.rows);
    if (table) table->shrink();
    if (group < 0 && points == 0) set.groups.clear();
    set.basis = run.tasBasis;
    return set;
}

}  // namespace

long pickGroupColumn(const std::vector<TasGroupCandidate>& candidates) {
    long best = -1;
    auto key = [&](std::size_t i) {
        return std::tuple(std::min(groupNameRank(candidates[i].name), 100), candidates[i].groups, i);
    };
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const TasGroupCandidate& c = candidates[i];
        if (c.groups < 2 || c.groups > RepeatWatch::kMaxGroups || c.groups >= c.points || c.numeric) continue;
        if (best < 0 || key(i) < key(static_cast<std::size_t>(best))) best = static_cast<long>(i);
    }
    return best;
}

std::string leftOutReason(const std::vector<std::string>& messages) {
    if (messages.empty()) return {};
    std::size_t first = messages.size() - 1;
    if (first > 0 && messages[first - 1].rfind("Calculate error", 0) == 0) --first;
    std::string out;
    for (std::size_t m = first; m < messages.size(); ++m) {
        if (!out.empty()) out += " | ";
        // Line breaks (and the blank lines of a message box's text) become one space.
        bool gap = false;
        for (char c : messages[m]) {
            if (c == '\r' || c == '\n') {
                gap = true;
                continue;
            }
            if (gap && !out.empty() && out.back() != ' ') out += ' ';
            gap = false;
            out += c;
        }
    }
    return out;
}

TasDataSet readTasDataSet(std::FILE* in, const TasDataSetOptions& options,
                          const std::function<void(long rows)>& progress, const std::atomic<bool>* cancel) {
    std::vector<TasDataGroup> kept;
    RepeatWatch watch;
    const bool picking = options.groupByRepeats && options.groupColumn.empty();
    TasDataSet set = readRows(
        in, options,
        [&](std::size_t g, const TasXY& p, std::string_view name) {
            if (g >= kept.size()) kept.resize(g + 1);
            kept[g].points.push_back(p);
            if (options.keepLabels) kept[g].labels.emplace_back(name);
        },
        progress, cancel, picking ? &watch : nullptr);
    if (picking && !kept.empty()) {
        std::vector<TasGroupCandidate> candidates;
        for (const RepeatWatch::Column& c : watch.columns)
            candidates.push_back({set.columns[candidates.size()], c.dropped ? 13 : c.texts.size(),
                                  watch.points, c.numeric});
        if (const long pick = pickGroupColumn(candidates); pick >= 0) {
            RepeatWatch::Column& c = watch.columns[static_cast<std::size_t>(pick)];
            // Every point was kept in the one group of the ungrouped reading, in row order.
            TasDataGroup all = std::move(kept[0]);
            kept.assign(c.texts.size(), {});
            for (std::size_t i = 0; i < all.points.size(); ++i) {
                const std::size_t g = c.codes.empty() ? 0 : c.codes[i];
                kept[g].points.push_back(all.points[i]);
                if (options.keepLabels) kept[g].labels.push_back(std::move(all.labels[i]));
            }
            set.groups.clear();
            for (std::string& t : c.texts) set.groups.push_back({std::move(t), {}, {}});
            set.groupColumn = set.columns[static_cast<std::size_t>(pick)];
            set.groupPicked = true;
        }
    }
    for (std::size_t g = 0; g < kept.size() && g < set.groups.size(); ++g) {
        set.groups[g].points = std::move(kept[g].points);
        set.groups[g].labels = std::move(kept[g].labels);
        // Vectors grown by doubling may hold twice the room their points need: a set of a million rows
        // stays the size of its points.
        set.groups[g].points.shrink_to_fit();
        set.groups[g].labels.shrink_to_fit();
    }
    set.groups.shrink_to_fit();
    set.leftOut.shrink_to_fit();
    return set;
}

TasDataSet readTasDataSet(std::FILE* in, const TasDataSetOptions& options, const TasPointSink& sink,
                          const std::function<void(long rows)>& progress, const std::atomic<bool>* cancel) {
    return readRows(in, options, sink, progress, cancel, nullptr);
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
