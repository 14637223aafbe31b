#include "tas_dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <tuple>
#include <unordered_map>

#include "csv_reader.h"
#include "dataset.h"
#include "dataset_file.h"
#include "diagram_painter.h"
#include "quote.h"
#include "utf8_text.h"

namespace velmora {

TasNoOxideColumns::TasNoOxideColumns(long line)
    : dataset::CsvError(dataset::noAnalysisColumnMessage(), line) {}

bool hasOxideColumn(const std::vector<std::string>& header) {
    try {
        return dataset::parseDatasetHeader(header, 0).anyOxide;
    } catch (const dataset::CsvError&) {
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
        dataset::DatasetFile file(in, {});
        return file.open();
    } catch (const dataset::NoAnalysisColumns&) {
        return false;
    } catch (const dataset::NotTextError&) {
        return false;
    } catch (const dataset::CsvError&) {
        return true;  // refused for a column like an oxide's name, or a malformed line: meant as a data set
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
        bool numeric = false;  // a text read as a number was seen
        bool dropped = false;
    };
    std::vector<Column> columns;
    std::size_t points = 0;

    void add(const dataset::CsvRecord& cells) {
        for (Column& c : columns) {
            if (c.dropped) continue;
            const std::string key = utf8OrLatin1(cells[c.index]);
            // A number (a depth, a year, a content) makes no grouping: the column is no longer watched, which
            // also keeps the watch cheap on files of many numeric columns.
            if (looksNumeric(key) && key.find_first_not_of(" \t") != std::string::npos) {
                c.numeric = true;
                c.dropped = true;
                c.texts = {};
                c.codes = {};
                continue;
            }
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
    dataset::DatasetFile file(in, options.dataset);
    try {
        if (!file.open()) return set;  // an empty input: an empty set
    } catch (const dataset::NoAnalysisColumns& e) {
        // Not a file of analyses at all: no column is taken as the group then.
        throw TasNoOxideColumns(e.line);
    }
    const long headerLine = file.headerLine();
    const dataset::DatasetHeader& header = file.header();

    for (std::size_t i = 0; i < header.columns.size(); ++i) {
        const dataset::DatasetColumn& c = header.columns[i];
        const bool own = c.role == dataset::ColumnRole::User || c.role == dataset::ColumnRole::Name ||
                         c.role == dataset::ColumnRole::SettingColumn;
        if (!own || c.header.empty()) continue;
        set.columns.push_back(utf8OrLatin1(c.header));
        if (watch) watch->columns.push_back({i, {}, {}, false, false});
    }

    // The grouping column: any of the user's columns (or name, setting); without one named, the first user
    // column that has a name.
    long group = -1;
    if (!options.groupColumn.empty()) {
        group = header.find(options.groupColumn);
        if (group < 0) throw dataset::CsvError("no column " + dataset::quoteCell(options.groupColumn) + " to group by", headerLine);
    } else if (options.groupByFirstOtherColumn && !options.groupByRepeats) {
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
    std::vector<dataset::DatasetCell> datasetCells;
    dataset::DatasetRow row;
    std::vector<std::string> messages;
    ValuesRecord values;
    std::unordered_map<std::string, std::size_t> groupOf;
    DistinctTexts others;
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
    dataset::CsvRecord cells;
    while (file.next(cells)) {
        ++set.rows;
        if (cancel && cancel->load(std::memory_order_relaxed)) throw TasReadCancelled();
        if (progress && set.rows % 4096 == 0) progress(set.rows);
        datasetCells.resize(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) datasetCells[i].text = cells[i];
        dataset::readDatasetRow(header, datasetCells, options.dataset, run.setting, scheme, row);
        Outcome outcome = Outcome::None;
        const std::vector<std::string>& said = dataset::calculateDatasetRow(calc, row, outcome, messages, values);
        if (table) {
            userCells.clear();
            for (std::size_t i : header.user) userCells.push_back(cells[i]);
            table->append(file.rowNumber(), row.name, outcome, said, values, userCells, row.input);
        }
        const Classification& k = calc.calculator().state.classes;
        const std::optional<TasPoint> point = tasPointOf(calc.calculator().state, run.tasBasis);
        DiagramXY onDiagram;
        if (options.diagram && outcome == Outcome::Ok && !diagramPoint(*options.diagram, values, onDiagram)) {
            ++set.noPoint;
            std::string reason = "no point on the diagram: " + noPointReason(*options.diagram, values);
            if (set.firstProblem.empty())
                set.firstProblem = "row " + std::to_string(file.rowNumber()) + ": " + reason;
            leftOut({file.rowNumber(), file.recordLine(), utf8OrLatin1(row.name), std::move(reason),
                     TasLeftOutRow::NoPoint});
            continue;
        }
        if (outcome != Outcome::Ok || (!options.diagram && (!k.tasPoint || !point))) {
            const bool failed = outcome == Outcome::Error;
            ++(failed ? set.failed : set.stopped);
            std::string reason = said.empty() ? std::string("no TAS point") : leftOutReason(said);
            if (set.firstProblem.empty())
                set.firstProblem = "row " + std::to_string(file.rowNumber()) + ": " + reason;
            leftOut({file.rowNumber(), file.recordLine(), utf8OrLatin1(row.name), std::move(reason),
                     failed ? TasLeftOutRow::Failed : TasLeftOutRow::Stopped});
            continue;
        }
        const TasXY xy =
            options.diagram ? TasXY{onDiagram.x, onDiagram.y} : TasXY{point->silica, point->alkali};
        const bool outLeBas = options.diagram ? !insideDiagramFrame(*options.diagram, xy)
                                              : !insideTasFrame(TasLayout::LeBas, xy);
        const bool outCox = options.diagram ? outLeBas : !insideTasFrame(TasLayout::Cox, xy);
        if (outLeBas || outCox) {
            TasLeftOutRow r{file.rowNumber(), file.recordLine(), utf8OrLatin1(row.name), {},
                            TasLeftOutRow::Beyond};
            char text[160];
            if (options.diagram)
                std::snprintf(text, sizeof text, "beyond the frame: %s",
                              diagramPointText(*options.diagram, xy).c_str());
            else
                std::snprintf(text, sizeof text, "beyond the frame: SiO2 %.4g, Na2O + K2O %.4g wt%%", xy.x,
                              xy.y);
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
        if (watch) watch->add(cells);
        ++points;
        if (options.keepLabels) label = utf8OrLatin1(row.name);
        sink(g, xy, options.keepLabels ? std::string_view(label) : std::string_view());
    }
    if (progress) progress(set.rows);
    for (const std::string& note : file.notes()) set.notes.push_back(utf8OrLatin1(note));
    if (table) table->shrink();
    if (group < 0 && points == 0) set.groups.clear();
    set.otherGroups = others.size();
    set.basis = run.tasBasis;
    set.diagram = options.diagram;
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
        progress, cancel, &watch);
    std::vector<TasGroupCandidate> candidates;
    for (const RepeatWatch::Column& c : watch.columns)
        candidates.push_back({set.columns[candidates.size()], c.dropped ? RepeatWatch::kMaxGroups + 1 : c.texts.size(),
                              watch.points, c.numeric});
    for (const TasGroupCandidate& c : candidates) {
        TasGroupCandidate alone = c;
        set.columnGroups.push_back(pickGroupColumn({alone}) == 0 ? static_cast<int>(c.groups) : 0);
    }
    if (picking && !kept.empty()) {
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

std::string noPointReason(const Diagram& d, const ValuesRecord& row) {
    auto missing = [](const char* what) { return "no value for " + std::string(what); };
    if (d.frame == DiagramFrame::Cartesian) {
        for (const DiagramAxis* a : {&d.x, &d.y})
            if (!a->value || !std::isfinite(a->value(row))) return missing(a->title);
    } else {
        for (const DiagramApex& a : d.apex)
            if (!a.value || !std::isfinite(a.value(row))) return missing(a.label);
    }
    DiagramXY p;
    if (diagramPoint(d, row, p)) return {};
    std::string apices;
    for (const DiagramApex& a : d.apex) apices += (apices.empty() ? "" : ", ") + std::string(a.label);
    return apices + " do not make a share each";
}

std::optional<TasXY> tablePoint(const ValuesTable& table, std::size_t row, const Diagram* diagram) {
    if (!diagram) {
        if (const auto p = table.tasPoint(row)) return TasXY{(*p)[0], (*p)[1]};
        return std::nullopt;
    }
    if (table.outcome(row) != Outcome::Ok) return std::nullopt;
    ValuesRecord values;
    table.record(row, values);
    DiagramXY p;
    if (!diagramPoint(*diagram, values, p)) return std::nullopt;
    return TasXY{p.x, p.y};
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
