// velmora-cli: the program's whole calculation without a display, over CSV files of analyses.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "batch.h"
#include "calculator.h"
#include "calc_options.h"
#include "csv_input.h"
#include "csv_reader.h"
#include "dataset.h"
#include "dataset_file.h"
#include "examples.h"
#include "help_text.h"
#include "pipeline.h"
#include "quote.h"
#include "records.h"
#include "results_file.h"
#include "velmora_cli_help.h"

namespace velmora::cli {

using namespace velmora::dataset;
namespace {

enum class Format { Jsonl, Results, Csv, Values, ValuesJsonl };

bool valuesFormat(Format f) { return f == Format::Values || f == Format::ValuesJsonl; }

// A column the window-text formats do not know: the message says where the values formats come in.
struct UnknownWindowColumn : CsvError {
    explicit UnknownWindowColumn(const CsvError& e) : CsvError(e.what(), e.line) {}
};
constexpr std::string_view kValuesFormatHint =
    "velmora-cli: --format values reads data sets with columns of their own (FeOT, LOI, minor oxides, codes, "
    "your own columns)";

int defaultJobs() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(std::min(n, 256u));
}

struct Options {
    RunOptions run;
    DatasetOptions dataset;  // how the values formats read their input
    Format format = Format::Jsonl;
    std::string fileName;
    std::string input;  // empty or "-": standard input
    bool examples = false;  // the built-in example rocks instead of an input
    int jobs = defaultJobs();
};

struct UsageError {
    std::string what;
};

Options parseArgs(int argc, char** argv) {
    Options o;
    bool inputSeen = false;
    ArgumentReader args(argc, argv);
    try {
        while (args.next()) {
            const std::string_view a = args.argument();
            const auto value = [&] { return args.value(); };
            const bool taken =
                takeCalculationOption(a, value, o.run) || takeDatasetOption(a, value, o.dataset);
            if (taken) {
            } else if (a == "--examples")
                o.examples = true;
            else if (a == "--file-name") {
                // The first line carries the name minus its last four characters, as "Save" does with ".txt".
                const std::string v = value();
                o.fileName = v.size() > 4 ? v.substr(0, v.size() - 4) : std::string();
            } else if (a == "--format") {
                const std::string v = value();
                if (v == "jsonl")
                    o.format = Format::Jsonl;
                else if (v == "results")
                    o.format = Format::Results;
                else if (v == "csv")
                    o.format = Format::Csv;
                else if (v == "values")
                    o.format = Format::Values;
                else if (v == "values-jsonl")
                    o.format = Format::ValuesJsonl;
                else
                    throw UsageError{"--format must be jsonl, csv, results, values or values-jsonl, not " +
                                     quoteCell(v)};
            } else if (a == "--jobs") {
                const std::string v = value();
                char* end = nullptr;
                errno = 0;
                const long n = std::strtol(v.c_str(), &end, 10);
                if (v.empty() || *end != '\0' || errno != 0 || n < 1 || n > 256)
                    throw UsageError{"--jobs must be a whole number from 1 to 256, not " + quoteCell(v)};
                o.jobs = static_cast<int>(n);
            } else if (a == "-h" || a == "--help") {
                std::exit(help::print(help::velmora_cli));
            } else if (a == "--version") {
                std::exit(help::printVersion("velmora-cli"));
            } else if (a.size() > 1 && a[0] == '-' && a != "-") {
                throw UsageError{"unknown option " + quoteCell(a)};
            } else {
                if (inputSeen) throw UsageError{"more than one input file"};
                o.input = a;
                inputSeen = true;
            }
        }
    } catch (const OptionError& e) {
        throw UsageError{e.what()};
    }
    return o;
}

// `dataset`: rows come through the data-set reader (the values formats over an input file).
RunOptions runOptions(const Options& o, const NumberLocale& locale, bool dataset = false) {
    RunOptions r = o.run;
    r.locale = locale;
    r.texts = !valuesFormat(o.format);  // the values formats write none of the window's texts
    if (dataset) {
        // The data-set reader reads the cells and splits the iron itself; the calculation gets plain numbers.
        r.locale = NumberLocale{};
        r.feScheme = FeScheme{};
    }
    return r;
}

void appendHeader(std::string& out, Format f) {
    if (f == Format::Csv) appendCsvHeader(out);
    if (f == Format::Values) appendValuesCsvHeader(out);
}

void emit(std::string& out, const Options& o, long row, std::string_view name, const RowCalculator& rc,
          ValuesRecord& values) {
    const Calculator& calc = rc.calculator();
    switch (o.format) {
        case Format::Jsonl: appendJsonRecord(out, row, name, calc, rc.messages()); break;
        case Format::Csv: appendCsvRecord(out, name, calc, rc.messages()); break;
        case Format::Results: out += writeResultsFile(calc.model, o.fileName, calc.locale); break;
        case Format::Values:
            rc.values(values);
            appendValuesCsvRecord(out, row, name, rc.outcome(), rc.messages(), values);
            break;
        case Format::ValuesJsonl:
            rc.values(values);
            appendValuesJsonRecord(out, row, name, rc.outcome(), rc.messages(), values);
            break;
    }
}

// Standard output, flushed at once so that a failure (a full disk, a closed pipe) shows at the write that
// failed; false then, with the reason in `error`: errno belongs to the thread, and later calls change it.
bool writeOut(std::string_view text, int* error = nullptr) {
    if ((text.empty() || std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) &&
        std::fflush(stdout) == 0)
        return true;
    if (error) *error = errno;
    return false;
}

int reportWriteFailure(int error) {
    std::fprintf(stderr, "velmora-cli: cannot write the output: %s\n", std::strerror(error));
    return 3;
}

// The built-in example rocks, each in its own setting, as the example list loads them.
int runExamples(const Options& o, const NumberLocale& locale) {
    std::string out;
    appendHeader(out, o.format);
    long row = 0;
    RowCalculator calc(runOptions(o, locale));
    ValuesRecord values;
    for (const ExampleRock& rock : exampleRocks()) {
        RowInput in;
        for (std::size_t i = 0; i < kOxideCount; ++i) in.field[i] = rock.oxideText[i];
        in.setting = rock.setting;
        calc.run(in);
        emit(out, o, ++row, rock.name, calc, values);
    }
    int error = 0;
    return writeOut(out, &error) ? 0 : reportWriteFailure(error);
}

// One input row, checked by the reader.
struct CsvRow {
    long row = 0;
    CsvRecord cells;
};

struct Batch {
    std::uint64_t seq = 0;
    std::vector<CsvRow> rows;  // the first `count` are in use; the rest keep their storage for reuse
    std::size_t count = 0;
    std::string out;
};

// The calculator of one worker thread, reused for every batch it calculates (one per worker, not per batch of
// the pool).
struct WorkerCalculator {
    const void* run = nullptr;  // the run it was made for
    std::unique_ptr<RowCalculator> calc;
    ValuesRecord values;
    // The values formats' row reading, reused likewise.
    std::vector<DatasetCell> cells;
    DatasetRow dataset;
    std::vector<std::string> messages;
    std::vector<std::string_view> user;
};

// What one batch may take: up to `rows` rows or `bytes` bytes of cells; output storage beyond `keepOut` is
// given back after the batch is written, so that a few very long cells leave no lasting mark.
struct BatchLimits {
    std::size_t rows, bytes, keepOut;
};
// The batches in flight share one budget, so that memory stays bounded as --jobs grows (a pool of 514 batches
// at --jobs 256): each batch gets its part, between a floor that keeps batches worth handing to a thread and
// the ceiling one worker needs.
BatchLimits batchLimits(std::size_t batches) {
    constexpr std::size_t kFlightRows = 4096, kFlightBytes = std::size_t{1} << 24,
                          kFlightOut = std::size_t{1} << 26;
    batches = std::max<std::size_t>(batches, 1);
    return {std::clamp<std::size_t>(kFlightRows / batches, 8, 256),
            std::clamp<std::size_t>(kFlightBytes / batches, std::size_t{1} << 16, std::size_t{1} << 20),
            std::clamp<std::size_t>(kFlightOut / batches, std::size_t{1} << 16, std::size_t{1} << 22)};
}
// A row's storage kept for reuse beyond this is given back.
constexpr std::size_t kKeepRow = std::size_t{1} << 14;

// The progress line on standard error: shown only when it is a terminal, once a few thousand rows are done.
class Progress {
public:
    Progress(bool enabled, std::uint64_t inputBytes) : enabled_(enabled), inputBytes_(inputBytes) {}

    // Called by the reader after each batch.
    void read(std::uint64_t rows, std::uint64_t bytes) {
        rowsRead_.store(rows, std::memory_order_relaxed);
        bytesRead_.store(bytes, std::memory_order_relaxed);
    }
    // Called by the writer (one thread at a time).
    void written(std::uint64_t rows) {
        done_ += rows;
        if (!enabled_ || done_ < kMinRows) return;
        const auto now = Clock::now();
        if (shown_ && now - last_ < std::chrono::milliseconds(250)) return;
        last_ = now;
        shown_ = true;
        const double seconds = secondsSince(start_, now);
        const double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0;
        char line[160];
        int n = std::snprintf(line, sizeof line, "\rvelmora-cli: %llu rows, %.0f rows/s",
                              static_cast<unsigned long long>(done_), rate);
        const std::uint64_t bytes = bytesRead_.load(std::memory_order_relaxed);
        if (inputBytes_ > 0 && bytes > 0 && rate > 0) {
            // rows still to come, from the average size of the rows read so far
            const double total = static_cast<double>(rowsRead_.load(std::memory_order_relaxed)) *
                                 static_cast<double>(inputBytes_) / static_cast<double>(bytes);
            const double left = std::max(0.0, (total - static_cast<double>(done_)) / rate);
            n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ", about %.*f s left",
                               left < 10 ? 1 : 0, left);
        }
        std::fprintf(stderr, "%s\x1b[K", line);
        std::fflush(stderr);
    }
    void finish() {
        if (!shown_) return;
        const double seconds = secondsSince(start_, Clock::now());
        std::fprintf(stderr, "\rvelmora-cli: %llu rows in %.1f s, %.0f rows/s\x1b[K\n",
                     static_cast<unsigned long long>(done_), seconds,
                     seconds > 0 ? static_cast<double>(done_) / seconds : 0.0);
        shown_ = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint64_t kMinRows = 5000;
    static double secondsSince(Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    }

    bool enabled_;
    std::uint64_t inputBytes_;  // 0 when not known (a pipe)
    std::atomic<std::uint64_t> rowsRead_{0}, bytesRead_{0};
    std::uint64_t done_ = 0;
    bool shown_ = false;
    Clock::time_point start_ = Clock::now(), last_{};
};

class CsvRun {
public:
    CsvRun(const Options& o, const NumberLocale& locale, std::vector<Column> columns, DatasetHeader dataset,
           Progress& progress, BatchLimits limits)
        : o_(o),
          locale_(locale),
          columns_(std::move(columns)),
          dataset_(std::move(dataset)),
          progress_(progress),
          limits_(limits) {
        for (std::size_t i : dataset_.user) {
            const std::string& name = dataset_.columns[i].header;
            userNames_.push_back(name);
            // A JSON object names each key once: a repeated name (empty header cells) goes out once.
            if (std::find(jsonNames_.begin(), jsonNames_.end(), name) == jsonNames_.end()) {
                jsonNames_.push_back(name);
                jsonUser_.push_back(i);
            }
        }
    }

    const std::vector<std::string_view>& userNames() const { return userNames_; }
    // Rows the calculation finished (status ok).
    long calculated() const { return calculated_.load(std::memory_order_relaxed); }

    // Calculates every row of the batch into its output text (on any thread).
    void calculate(Batch& b) const {
        b.out.clear();
        thread_local WorkerCalculator w;
        if (w.run != this || !w.calc) {
            w.calc = std::make_unique<RowCalculator>(runOptions(o_, locale_, valuesFormat(o_.format)));
            w.run = this;
        }
        if (writeFailed()) return;  // nothing more can be written
        // Counted once a batch: a count every worker bumps for every row would pass its cache line from core
        // to core all the time.
        long calculated = 0;
        for (std::size_t r = 0; r < b.count; ++r) {
            CsvRow& in = b.rows[r];
            try {
                calculated += calculateRow(in, b, w);
            } catch (const std::exception& e) {
                fail(in.row, e.what());
            }
            in.cells.shrink(kKeepRow);
        }
        calculated_.fetch_add(calculated, std::memory_order_relaxed);
    }

    // Writes a batch (one at a time, in input order).
    void write(Batch& b) {
        if (!writeFailed() && !writeOut(b.out, &writeError_))
            writeFailed_.store(true, std::memory_order_release);
        if (b.out.capacity() > limits_.keepOut) std::string().swap(b.out);
        progress_.written(b.count);
    }

    // Fills the batch from the reader (the data-set file's rows with an analysis, for the values formats);
    // false at the end of the input or at malformed input (kept in `error`).
    bool fill(CsvReader& reader, DatasetFile* file, Batch& b) {
        b.count = 0;
        std::size_t bytes = 0;
        while (b.count < limits_.rows && bytes < limits_.bytes) {
            if (b.rows.size() == b.count) b.rows.emplace_back();
            CsvRow& in = b.rows[b.count];
            try {
                if (file) {
                    if (!file->next(in.cells)) return false;
                } else {
                    if (!reader.next(in.cells)) return false;
                    checkRow(columns_, in.cells, reader.recordLine());
                }
            } catch (const CsvError& e) {
                error = e;
                return false;
            }
            ++rows_;
            in.row = file ? file->rowNumber() : rows_;
            ++b.count;
            bytes += in.cells.bytes() + 1;  // each cell and its delimiter
        }
        return true;
    }

    long rows() const { return rows_; }
    // True from the first failed write on: the run stops reading and calculating.
    bool writeFailed() const { return writeFailed_.load(std::memory_order_acquire); }
    int writeError() const { return writeError_; }

    std::optional<CsvError> error;
    // A row whose calculation failed outside the calculation's own error exit (never expected).
    mutable std::mutex failMutex;
    mutable std::optional<std::pair<long, std::string>> failure;

private:
    // True when the row's calculation finished (status ok).
    bool calculateRow(const CsvRow& in, Batch& b, WorkerCalculator& w) const {
        if (valuesFormat(o_.format)) {
            w.cells.resize(in.cells.size());
            for (std::size_t i = 0; i < in.cells.size(); ++i) w.cells[i].text = in.cells[i];
            readDatasetRow(dataset_, w.cells, o_.dataset, o_.run.setting, o_.run.feScheme, w.dataset);
            Outcome outcome = Outcome::None;
            const std::vector<std::string>& messages =
                calculateDatasetRow(*w.calc, w.dataset, outcome, w.messages, w.values);
            w.user.clear();
            if (o_.format == Format::Values) {
                for (std::size_t i : dataset_.user) w.user.push_back(in.cells[i]);
                appendValuesCsvRecord(b.out, in.row, w.dataset.name, outcome, messages, w.values, w.user);
            } else {
                for (std::size_t i : jsonUser_) w.user.push_back(in.cells[i]);
                appendValuesJsonRecord(b.out, in.row, w.dataset.name, outcome, messages, w.values, jsonNames_,
                                       w.user);
            }
            return outcome == Outcome::Ok;
        }
        RowInput row;
        std::string_view name;
        toRowInput(columns_, in.cells, row, name);
        w.calc->run(row);
        emit(b.out, o_, in.row, name, *w.calc, w.values);
        return w.calc->outcome() == Outcome::Ok;
    }

    void fail(long row, const char* what) const {
        std::lock_guard lk(failMutex);
        if (!failure || row < failure->first) failure.emplace(row, what);
    }

    const Options& o_;
    const NumberLocale& locale_;
    const std::vector<Column> columns_;
    const DatasetHeader dataset_;  // the values formats' columns
    std::vector<std::string_view> userNames_, jsonNames_;
    std::vector<std::size_t> jsonUser_;
    mutable std::atomic<long> calculated_{0};
    Progress& progress_;
    const BatchLimits limits_;
    long rows_ = 0;
    std::atomic<bool> writeFailed_{false};
    int writeError_ = 0;  // set by the writing thread before writeFailed_
};

std::uint64_t inputSize(std::FILE* in) {
    struct stat st {};
    if (fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        return static_cast<std::uint64_t>(st.st_size);
    return 0;
}

// Exit status 0 (every row processed), 2 (malformed input: the rows before it are written), 3 (the output
// could not be written, or a row failed unexpectedly), 4 (values formats: rows were read but none could be
// calculated).
int runCsv(const Options& o, std::FILE* in, const NumberLocale& locale) {
    // The values formats read a data set as compilations come; the others read cells as the window's typing.
    const bool dataset = valuesFormat(o.format);
    CsvReader reader(in, {}, ',');
    std::optional<DatasetFile> file;
    std::vector<std::string> header;
    bool hasHeader;
    std::vector<Column> columns;
    DatasetHeader datasetHeader;
    const std::string inputName = o.input.empty() ? "-" : o.input;
    std::size_t headerNotes = 0;
    if (dataset) {
        file.emplace(in, o.dataset);
        hasHeader = file->open();
        if (hasHeader) {
            datasetHeader = file->header();
            // The reader's choices for the whole file, said once.
            const std::vector<std::string> notes = file->notes();
            for (const std::string& note : notes)
                std::fprintf(stderr, "velmora-cli: %s: %s\n", inputName.c_str(), note.c_str());
            headerNotes = notes.size();
        }
    } else {
        hasHeader = reader.next(header);
        if (hasHeader) {
            try {
                columns = parseHeader(header, reader.recordLine());
            } catch (const CsvError& e) {
                // A published compilation given to the window's formats: its columns have a reader of their own.
                if (std::string_view(e.what()).starts_with("unknown column")) throw UnknownWindowColumn(e);
                throw;
            }
        }
    }
    std::vector<std::string_view> userNames;
    for (std::size_t i : datasetHeader.user) userNames.push_back(datasetHeader.columns[i].header);
    std::string head;
    if (o.format == Format::Values)
        appendValuesCsvHeader(head, userNames);
    else
        appendHeader(head, o.format);
    int error = 0;
    if (!writeOut(head, &error)) return reportWriteFailure(error);
    if (!hasHeader) return 0;  // an empty input: nothing to calculate

    Progress progress(isatty(STDERR_FILENO) == 1, inputSize(in));
    const std::size_t batches = o.jobs <= 1 ? 1 : OrderedPipeline<Batch>::poolSize(o.jobs);
    CsvRun run(o, locale, std::move(columns), std::move(datasetHeader), progress, batchLimits(batches));
    if (o.jobs <= 1) {
        Batch b;
        for (bool more = true; more && !run.writeFailed();) {
            more = run.fill(reader, file ? &*file : nullptr, b);
            progress.read(static_cast<std::uint64_t>(run.rows()), file ? file->offset() : reader.offset());
            run.calculate(b);
            run.write(b);
        }
    } else {
        OrderedPipeline<Batch> pipeline(
            o.jobs, [&](Batch& b) { run.calculate(b); }, [&](Batch& b) { run.write(b); });
        for (bool more = true; more && !run.writeFailed();) {
            Batch& b = pipeline.acquire();
            more = run.fill(reader, file ? &*file : nullptr, b);
            progress.read(static_cast<std::uint64_t>(run.rows()), file ? file->offset() : reader.offset());
            if (b.count > 0) pipeline.submit(b);
            else pipeline.release(b);
        }
        pipeline.finish();
    }
    progress.finish();
    if (file && !run.error) {
        // Said at the end: the rows left out are known only then.
        const std::vector<std::string> notes = file->notes();
        for (std::size_t i = headerNotes; i < notes.size(); ++i)
            std::fprintf(stderr, "velmora-cli: %s: %s\n", inputName.c_str(), notes[i].c_str());
    }
    if (run.writeFailed()) return reportWriteFailure(run.writeError());
    if (std::fflush(stdout) != 0) return reportWriteFailure(errno);
    if (run.failure) {
        std::fprintf(stderr, "velmora-cli: row %ld: %s\n", run.failure->first, run.failure->second.c_str());
        return 3;
    }
    if (run.error) throw *run.error;
    if (dataset && run.rows() > 0 && run.calculated() == 0) {
        std::fprintf(stderr,
                     "velmora-cli: none of the %ld rows could be calculated (their messages say why)\n",
                     run.rows());
        return 4;
    }
    return 0;
}

// A results file opened as the window's "Open": oxides and conditions from the file, then the calculation.
// The file is read only as far as the format goes; a file that cannot be read, or is no results file, is
// refused.
int runResultsFile(const Options& o, const NumberLocale& locale) {
    std::FILE* f = std::fopen(o.input.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "velmora-cli: cannot open %s: %s\n", o.input.c_str(), std::strerror(errno));
        return 2;
    }
    ScriptedInteraction ui(o.run.feRatio);
    Calculator calc(ui, o.run.alternateNorm, locale);
    calc.ClearAll();
    calc.model.chkAdd = o.run.addWater;
    calc.model.chkSat = o.run.autoPressure;
    calc.model.chkFE = o.run.adjustFe;
    calc.model.chkFeSep = o.run.alternateNorm && o.run.feSeparation;
    calc.model.optPlut = o.run.setting == Setting::Plutonic;
    try {
        readResultsFile(
            [f](char* buffer, std::size_t size) {
                const std::size_t got = std::fread(buffer, 1, size, f);
                const int error = errno;
                if (got == 0 && std::ferror(f))
                    throw std::runtime_error(std::string("cannot read the input: ") + std::strerror(error));
                return got;
            },
            calc.model);
    } catch (const std::runtime_error& e) {
        std::fclose(f);
        std::fprintf(stderr, "velmora-cli: %s: %s\n", o.input.c_str(), e.what());
        return 2;
    }
    std::fclose(f);
    applyFeScheme(o.run.feScheme, calc.model, locale);
    calc.SumEl();
    calc.Calculate();
    int error = 0;
    return writeOut(writeResultsFile(calc.model, o.fileName, locale), &error) ? 0 : reportWriteFailure(error);
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace
}  // namespace velmora::cli

int main(int argc, char** argv) {
    using namespace velmora::cli;
    // A closed pipe on standard output is a failed write like any other (exit status 3), not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    Options o;
    try {
        o = parseArgs(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmora-cli: %s\n%sTry 'velmora-cli --help' for more.\n", e.what.c_str(),
                     std::string(velmora::help::usage(velmora::help::velmora_cli)).c_str());
        return 2;
    }
    const velmora::NumberLocale locale = environmentLocale();
    if (o.examples) return runExamples(o, locale);
    if (o.format == Format::Results && endsWith(o.input, ".txt")) return runResultsFile(o, locale);

    std::FILE* in = stdin;
    if (!o.input.empty() && o.input != "-") {
        in = std::fopen(o.input.c_str(), "rb");
        if (!in) {
            std::fprintf(stderr, "velmora-cli: cannot open %s: %s\n", o.input.c_str(), std::strerror(errno));
            return 2;
        }
    }
    try {
        const int rc = runCsv(o, in, locale);
        if (in != stdin) std::fclose(in);
        return rc;
    } catch (const CsvError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "velmora-cli: %s: line %ld: %s\n", o.input.empty() ? "-" : o.input.c_str(), e.line,
                     e.what());
        if (dynamic_cast<const UnknownWindowColumn*>(&e))
            std::fprintf(stderr, "%s\n", std::string(kValuesFormatHint).c_str());
        return 2;
    }
}
