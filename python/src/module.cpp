// velmora._velmora: the calculation over columns of analyses, for the Python package. Cells are read into
// field texts as a user would type them, rows are spread over worker threads (one RowCalculator each) with
// the GIL released, and the values record comes back as one float64 block plus object columns of texts.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstdio>

#include "batch.h"
#include "dataset.h"
#include "dataset_file.h"
#include "field_text.h"
#include "utf8_text.h"
#include "values.h"
#include "velmora_version.h"

namespace py = pybind11;

namespace velmora::python {
namespace {

// One input column. Numeric columns are read straight from their numpy buffer on the workers; object columns
// are turned into texts beforehand, under the GIL, since each of their cells is a Python object anyway.
struct InputColumn {
    enum Kind { F64, F32, I64, U64, Bool, Text } kind = Text;
    std::size_t field = 0;  // index of the column in the data-set header
    py::array keep;         // keeps the numeric buffer alive
    const void* data = nullptr;
    py::ssize_t stride = 0;  // bytes from one cell to the next (a column of a 2-D array is a strided view)
    std::string chars;       // Text: the cells' bytes, one after another
    std::vector<std::int64_t> start;  // Text: where each cell starts; -1 for a missing cell
    std::vector<std::uint32_t> size;  // Text: its length

    template <class T>
    T at(std::size_t r) const {
        T v;
        std::memcpy(&v, static_cast<const char*>(data) + static_cast<py::ssize_t>(r) * stride, sizeof v);
        return v;
    }

    // The cell for the data-set reader: numbers as they are, texts (and booleans) as their text.
    dataset::DatasetCell datasetCell(std::size_t r) const {
        dataset::DatasetCell c;
        switch (kind) {
            case F64:
                c.numeric = true, c.number = at<double>(r);
                break;
            case F32:
                c.numeric = true, c.number = decimalDouble(at<float>(r));
                break;
            case I64:
                c.numeric = true, c.number = static_cast<double>(at<std::int64_t>(r));
                c.whole = dataset::DatasetCell::Whole::Signed;
                c.wholeBits = static_cast<std::uint64_t>(at<std::int64_t>(r));
                break;
            case U64:
                c.numeric = true, c.number = static_cast<double>(at<std::uint64_t>(r));
                c.whole = dataset::DatasetCell::Whole::Unsigned, c.wholeBits = at<std::uint64_t>(r);
                break;
            case Bool:
                c.text = at<bool>(r) ? "True" : "False";
                break;
            case Text:
                if (start[r] >= 0) c.text = std::string_view(chars.data() + start[r], size[r]);
                break;
        }
        return c;
    }

    // The cell's text in `buf` or `chars`; nullopt for a missing cell (an empty field).
    std::optional<std::string_view> cell(std::size_t r, char (&buf)[kNumberTextSize]) const {
        switch (kind) {
            case F64: {
                const double v = at<double>(r);
                if (std::isnan(v)) return std::nullopt;
                return fieldText(v, buf);
            }
            case F32: {
                const float v = at<float>(r);
                if (std::isnan(v)) return std::nullopt;
                return fieldText(v, buf);
            }
            case I64:
                return integerText(at<std::int64_t>(r), buf);
            case U64:
                return integerText(at<std::uint64_t>(r), buf);
            case Bool:
                return at<bool>(r) ? std::string_view("True") : std::string_view("False");
            case Text:
                if (start[r] < 0) return std::nullopt;
                return std::string_view(chars.data() + start[r], size[r]);
        }
        return std::nullopt;
    }
};

// Reads a cell that is a Python object as the text a user would type: texts as they are, numbers as their
// shortest text, True/False as the window reads them (1 and 0); None, NaN and the `missing` markers (pandas'
// NA and NaT) as no value. False for no value.
class CellReader {
public:
    explicit CellReader(py::tuple missing) : missing_(std::move(missing)) {
        py::module_ np = py::module_::import("numpy");
        npFloat32_ = np.attr("float32");
        npFloating_ = np.attr("floating");
        npBool_ = np.attr("bool_");
        npTimes_ = py::make_tuple(np.attr("datetime64"), np.attr("timedelta64"));
        numbersReal_ = py::module_::import("numbers").attr("Real");
        decimal_ = py::module_::import("decimal").attr("Decimal");
    }

    bool read(PyObject* o, std::string& out) {
        out.clear();
        if (o == Py_None) return false;
        for (const py::handle m : missing_)
            if (o == m.ptr()) return false;
        char buf[kNumberTextSize];
        if (PyUnicode_Check(o)) {
            Py_ssize_t n = 0;
            const char* s = PyUnicode_AsUTF8AndSize(o, &n);
            if (!s) throw py::error_already_set();
            out.assign(s, static_cast<std::size_t>(n));
            return true;
        }
        if (PyBool_Check(o) || PyObject_IsInstance(o, npBool_.ptr()) == 1) {
            out = PyObject_IsTrue(o) ? "True" : "False";
            return true;
        }
        if (PyFloat_Check(o)) {
            const double v = PyFloat_AS_DOUBLE(o);
            if (std::isnan(v)) return false;
            out = fieldText(v, buf);
            return true;
        }
        if (PyObject_IsInstance(o, npFloating_.ptr()) == 1) {
            const double v = py::handle(o).cast<double>();
            if (std::isnan(v)) return false;
            out = PyObject_IsInstance(o, npFloat32_.ptr()) == 1 ? fieldText(static_cast<float>(v), buf)
                                                                : fieldText(v, buf);
            return true;
        }
        if (PyBytes_Check(o)) {
            out.assign(PyBytes_AS_STRING(o), static_cast<std::size_t>(PyBytes_GET_SIZE(o)));
            return true;
        }
        // Integers of any size, numpy integers, fractions and decimals: their own text. Anything else (a
        // date, a list, a dict, an object) has no text a user would type for a number: refused, not guessed
        // at.
        if (PyObject_IsInstance(o, npTimes_.ptr()) != 1 &&
            (PyLong_Check(o) || PyObject_IsInstance(o, numbersReal_.ptr()) == 1 ||
             PyObject_IsInstance(o, decimal_.ptr()) == 1)) {
            out = py::str(o).cast<std::string>();
            return true;
        }
        if (PyErr_Occurred()) throw py::error_already_set();
        throw UnreadableCell{Py_TYPE(o)->tp_name};
    }

    // A cell that is neither a number nor a text.
    struct UnreadableCell {
        std::string type;
    };

private:
    py::tuple missing_;
    py::object npFloat32_, npFloating_, npBool_, npTimes_, numbersReal_, decimal_;
};

// `a` holds rows [first, first + n) of the column (a batch of an object column).
InputColumn readColumn(const std::string& name, std::size_t field, const py::array& a, std::size_t n,
                       CellReader& reader, std::size_t first = 0) {
    InputColumn c;
    c.field = field;
    if (a.ndim() != 1 || static_cast<std::size_t>(a.shape(0)) != n)
        throw py::value_error("every column must have one cell per row");
    const char kind = a.dtype().kind();
    const auto itemsize = a.dtype().itemsize();
    auto native = [&](auto tag) {
        using T = decltype(tag);
        // In the machine's byte order, read where it is: no copy of a column of a 2-D array.
        auto arr = py::array_t<T, py::array::forcecast>::ensure(a);
        if (!arr) throw py::error_already_set();
        c.keep = arr;
        c.data = arr.data();
        c.stride = arr.strides(0);
    };
    if (kind == 'f' && itemsize == 8) {
        c.kind = InputColumn::F64;
        native(double{});
    } else if (kind == 'f' && itemsize == 4) {
        c.kind = InputColumn::F32;
        native(float{});
    } else if (kind == 'i' && itemsize == 8) {
        c.kind = InputColumn::I64;
        native(std::int64_t{});
    } else if (kind == 'u' && itemsize == 8) {
        c.kind = InputColumn::U64;
        native(std::uint64_t{});
    } else if (kind == 'b') {
        c.kind = InputColumn::Bool;
        native(bool{});
    } else if (kind == 'O') {
        c.kind = InputColumn::Text;
        c.start.resize(n);
        c.size.resize(n);
        const auto* cells = static_cast<const char*>(a.data());
        const py::ssize_t stride = a.strides(0);
        auto object = [&](std::size_t r) {
            return *reinterpret_cast<PyObject* const*>(cells + static_cast<py::ssize_t>(r) * stride);
        };
        // Each cell is an object of its own somewhere in memory: fetched a few cells ahead, the column reads
        // at the pace of memory instead of one miss after another.
        constexpr std::size_t kAhead = 8;
        std::string cell;
        for (std::size_t r = 0; r < n; ++r) {
            if (r + kAhead < n) {
                const char* ahead = reinterpret_cast<const char*>(object(r + kAhead));
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
            }
            PyObject* o = object(r);
            // Most text cells are ASCII: their characters are the object's own (what PyUnicode_AsUTF8AndSize
            // gives for them), taken without a call.
            if (PyUnicode_CheckExact(o) && PyUnicode_IS_COMPACT_ASCII(o)) {
                const auto size = static_cast<std::size_t>(PyUnicode_GET_LENGTH(o));
                if (size > UINT32_MAX) throw py::value_error("a cell longer than 4 GB");
                c.start[r] = static_cast<std::int64_t>(c.chars.size());
                c.size[r] = static_cast<std::uint32_t>(size);
                c.chars.append(static_cast<const char*>(PyUnicode_DATA(o)), size);
                continue;
            }
            bool value;
            try {
                value = reader.read(o, cell);
            } catch (const CellReader::UnreadableCell& e) {
                throw py::type_error("column '" + name + "', row " + std::to_string(first + r) + ": a cell of type " +
                                     e.type + " is neither a number nor a text");
            }
            if (!value) {
                c.start[r] = -1;
                c.size[r] = 0;
                continue;
            }
            if (cell.size() > UINT32_MAX) throw py::value_error("a cell longer than 4 GB");
            c.start[r] = static_cast<std::int64_t>(c.chars.size());
            c.size[r] = static_cast<std::uint32_t>(cell.size());
            c.chars += cell;
        }
    } else {
        throw py::type_error("column '" + name + "': a column of dtype " +
                             py::str(a.dtype()).cast<std::string>() +
                             " cannot be read (numbers, booleans or objects)");
    }
    return c;
}

// The line breaks of a message as " / ", as the command's CSV writes them; the lines between are appended whole.
void appendOneLine(std::string& out, std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::string_view rest = s.substr(i);
        const std::size_t cr = rest.find('\r'), lf = rest.find('\n');  // each a memchr
        const std::size_t br = i + std::min(std::min(cr, lf), rest.size());
        out.append(s.data() + i, br - i);
        if (br == s.size()) break;
        i = br;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        while (i < s.size() && (s[i] == '\r' || s[i] == '\n' || s[i] == ' ')) ++i;
        out += " / ";
    }
}

// The columns of a result's blocks: the number block's rows (the record's number columns kept, in its order),
// the flag block's (the range flags kept, as pandas' nullable booleans: a row of values for each, then a row
// of masks for each) and the text block's (the status and the messages when kept, then the record's text
// columns kept; the names after them when kept). The whole record by default; with columns= only those asked
// for, and the work only they need.
struct Layout {
    ValueSelection keep = allValues();
    bool status = true, messages = true;
    std::vector<std::size_t> numericIndex;  // record index of each row of the number block
    std::vector<bool> numericSingle;        // whether that row holds a value kept as a 32-bit float
    std::vector<std::size_t> flagIndex;     // record index of each flag
    std::vector<std::size_t> valueIndex;    // record index of each text column after the status and messages

    Layout() : Layout(allValues(), true, true) {}
    Layout(const ValueSelection& kept, bool withStatus, bool withMessages)
        : keep(kept), status(withStatus), messages(withMessages) {
        for (std::size_t i = 0; i < kValueCount; ++i) {
            if (!keep.test(i)) continue;
            const ValueType type = kValueColumns[i].type;
            if (type == ValueType::Text) {
                valueIndex.push_back(i);
            } else if (type == ValueType::Flag) {
                flagIndex.push_back(i);
            } else {
                numericIndex.push_back(i);
                numericSingle.push_back(type == ValueType::Single);
            }
        }
    }
    std::size_t statusAt() const { return 0; }
    std::size_t messagesAt() const { return status ? 1 : 0; }
    std::size_t firstValueText() const { return std::size_t{status} + std::size_t{messages}; }
    std::size_t texts() const { return firstValueText() + valueIndex.size(); }
};

// Texts of one worker, each kept once; rows refer to them by number.
class TextTable {
public:
    std::int32_t code(std::string_view t) {
        // Neighbouring rows often share their texts.
        if (last_ >= 0 && texts_[static_cast<std::size_t>(last_)] == t) return last_;
        // The calculation's texts mostly come from tables of its own, so a text seen before usually comes
        // back at the same address: looked up by where it is, and taken once its characters are the same (an
        // address may hold another text by then), before its characters are hashed.
        Seen& seen = seen_[(reinterpret_cast<std::uintptr_t>(t.data()) >> 3 ^ t.size()) % kSeen];
        if (seen.data == t.data() && seen.code >= 0 && texts_[static_cast<std::size_t>(seen.code)] == t)
            return last_ = seen.code;
        last_ = find(t);
        seen = {t.data(), last_};
        return last_;
    }
    const std::vector<std::string>& texts() const { return texts_; }
    // Forgets every text, keeping the storage for the next batch.
    void clear() {
        texts_.clear();
        index_.clear();
        seen_.fill(Seen{});
        last_ = -1;
    }

private:
    std::int32_t find(std::string_view t) {
        const auto it = index_.find(t);
        if (it != index_.end()) return it->second;
        texts_.emplace_back(t);
        const auto c = static_cast<std::int32_t>(texts_.size() - 1);
        index_.emplace(texts_.back(), c);
        return c;
    }

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Seen {
        const char* data = nullptr;
        std::int32_t code = -1;
    };
    static constexpr std::size_t kSeen = 64;
    std::vector<std::string> texts_;
    std::unordered_map<std::string, std::int32_t, Hash, std::equal_to<>> index_;
    std::array<Seen, kSeen> seen_{};
    std::int32_t last_ = -1;
};

constexpr std::size_t kChunkRows = 256;
// Rows the calling thread prepares (the cells of the object columns) and turns into the result's texts at a
// time. The workers calculate the next batches meanwhile, so that what a call holds beside its result is a
// few batches, whatever the number of rows.
constexpr std::size_t kBatchChunks = 64;
constexpr std::size_t kBatchRows = kChunkRows * kBatchChunks;
// Batches in flight: the one the calling thread assembles and the ones the workers calculate.
constexpr std::size_t kBatchSlots = 3;
// Rows whose values wait in a worker's row-major stage before they go to the columns of the block: a row's
// values are one copy, and each column then gets a run of neighbouring cells instead of one cell per row in
// each of some seventy places far apart. A stage of 32 records (21 kB) stays in the first-level cache.
constexpr std::size_t kStageRows = 32;
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The text block of the result, (text columns, rows) of references, owned here rather than by numpy: its rows
// are filled batch by batch, and a run that stops gives back the references of the rows it filled without
// walking the cells of the rows it never reached. The pages of the rows not reached are never touched.
struct TextBlock {
    PyObject** cells = nullptr;
    std::size_t columns = 0, n = 0;
    std::size_t filled = 0;  // rows [0, filled) of every column hold a reference or null

    TextBlock(std::size_t columns_, std::size_t n_) : columns(columns_), n(n_) {
        if (n != 0 && columns > SIZE_MAX / sizeof(PyObject*) / n) throw std::bad_alloc();
        cells = static_cast<PyObject**>(std::malloc(std::max<std::size_t>(1, columns * n * sizeof(PyObject*))));
        if (!cells) throw std::bad_alloc();
    }
    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;
    ~TextBlock() {
        // Most of the time goes to the texts that only this block holds (messages and notes that carry numbers
        // are about one a row): their objects are fetched a few cells ahead.
        constexpr std::size_t kAhead = 16;
        for (std::size_t k = 0; k < columns; ++k) {
            PyObject** column = cells + k * n;
            for (std::size_t r = 0; r < filled; ++r) {
                if (r + kAhead < filled) __builtin_prefetch(column[r + kAhead], 1);
                Py_XDECREF(column[r]);
            }
        }
        std::free(cells);
    }
};

// One batch of rows in flight.
struct Batch {
    std::size_t index = 0, first = 0, rows = 0;
    std::vector<InputColumn> cells;              // the object columns' cells of these rows, from 0
    std::vector<std::int32_t> codes;             // (text columns, kBatchRows); -1 for no text
    std::vector<std::vector<TextTable>> tables;  // [worker][text column]: the texts the codes refer to
    std::array<std::uint16_t, kBatchChunks> chunkWorker{};
    std::size_t chunksLeft = 0;  // guarded by Job::m
};

struct Job {
    const Layout* layout;
    const std::vector<InputColumn>* columns;  // the numeric columns, read where they are for every row
    const RunOptions* options;
    const dataset::DatasetHeader* header;
    dataset::DatasetOptions dataset;
    FeScheme scheme;                   // the run's, for the reader (the calculation gets none)
    std::atomic<std::size_t> done{0};  // rows calculated, for the progress bar
    std::size_t n = 0;
    std::size_t chunks = 0;
    double* numbers = nullptr;  // (numeric columns, n)
    bool* flags = nullptr;      // (2 x flags, n): each flag's values, then each flag's masks
    std::array<Batch, kBatchSlots> batches;
    std::mutex m;
    std::condition_variable work;      // for the workers: chunks published, or the run stops
    std::condition_variable finished;  // for the calling thread: a batch calculated, or a worker failed
    std::size_t nextChunk = 0;         // guarded by m
    std::size_t published = 0;         // chunks the workers may take; guarded by m
    // Set on Ctrl-C, an error or a failed worker: the workers leave the row they are at. Written under m.
    std::atomic<bool> stop{false};
};

struct Worker {
    std::exception_ptr failure;
};

// The staged values of rows [first, first + rows) into the number and flag blocks, column by column (the stage
// holds a row's kept numbers side by side, then its kept flags). Like the command, which writes no value for a
// value that is not finite; values kept as 32-bit floats as their decimal text; a flag (1, 0 or no value in
// the record) as a value and a mask.
void flushStage(const Job& job, const std::vector<double>& stage, std::size_t first, std::size_t rows) {
    const Layout& lay = *job.layout;
    const std::size_t numbers = lay.numericIndex.size();
    const std::size_t width = numbers + lay.flagIndex.size();
    for (std::size_t k = 0; k < numbers; ++k) {
        const double* in = stage.data() + k;
        double* out = job.numbers + k * job.n + first;
        if (lay.numericSingle[k]) {
            for (std::size_t r = 0; r < rows; ++r) {
                const double v = in[r * width];
                out[r] = std::isfinite(v) ? singleAsDecimal(v) : kNoValue;
            }
        } else {
            for (std::size_t r = 0; r < rows; ++r) {
                const double v = in[r * width];
                out[r] = std::isfinite(v) ? v : kNoValue;
            }
        }
    }
    const std::size_t flags = lay.flagIndex.size();
    for (std::size_t k = 0; k < flags; ++k) {
        const double* in = stage.data() + numbers + k;
        bool* value = job.flags + k * job.n + first;
        bool* mask = job.flags + (flags + k) * job.n + first;
        for (std::size_t r = 0; r < rows; ++r) {
            const double v = in[r * width];
            value[r] = std::isfinite(v) && v != 0;
            mask[r] = !std::isfinite(v);
        }
    }
}

void work(Job& job, Worker& w, std::uint16_t id) {
    const Layout& lay = *job.layout;
    const std::size_t width = lay.numericIndex.size() + lay.flagIndex.size();
    std::vector<double> stage(kStageRows * width);
    RowCalculator calc(*job.options);
    ValuesRecord rec;
    std::vector<dataset::DatasetCell> cells(job.header->columns.size());
    dataset::DatasetRow row;
    std::vector<std::string> scratch;
    std::string joined, lastJoined;
    std::int32_t lastMessagesCode = -1;
    std::size_t batchIndex = SIZE_MAX;
    const std::size_t n = job.n;
    try {
        for (;;) {
            std::size_t chunk;
            {
                std::unique_lock lock(job.m);
                job.work.wait(lock, [&] {
                    return job.stop.load(std::memory_order_relaxed) || job.nextChunk < job.published ||
                           job.nextChunk >= job.chunks;
                });
                if (job.stop.load(std::memory_order_relaxed) || job.nextChunk >= job.chunks) break;
                chunk = job.nextChunk++;
            }
            Batch& b = job.batches[chunk / kBatchChunks % kBatchSlots];
            b.chunkWorker[chunk % kBatchChunks] = id;
            std::vector<TextTable>& tables = b.tables[id];
            if (b.index != batchIndex) {  // a new batch: codes of its own tables
                batchIndex = b.index;
                lastMessagesCode = -1;
            }
            const std::size_t begin = chunk * kChunkRows;
            const std::size_t end = std::min(n, begin + kChunkRows);
            std::size_t staged = begin;  // the first row in the stage
            for (std::size_t r = begin; r < end; ++r) {
                // Ctrl-C: the row at hand is the last one, whatever the chunk's length.
                if (job.stop.load(std::memory_order_relaxed)) return;
                for (const InputColumn& c : *job.columns) cells[c.field] = c.datasetCell(r);
                for (const InputColumn& c : b.cells) cells[c.field] = c.datasetCell(r - b.first);
                dataset::readDatasetRow(*job.header, cells, job.dataset, job.options->setting, job.scheme, row);
                std::int32_t* codes = b.codes.data() + (r - b.first);
                Outcome outcome = Outcome::Error;
                const std::vector<std::string>* said = &scratch;
                try {
                    said = &dataset::calculateDatasetRow(calc, row, outcome, scratch, rec);
                } catch (const std::bad_alloc&) {
                    throw;
                } catch (const std::exception& e) {
                    outcome = Outcome::Error;
                    scratch.assign(1, e.what());
                    said = &scratch;
                    rec.number.fill(kNoValue);
                    rec.text.fill(std::string_view());
                }
                if (lay.messages) {
                    const std::vector<std::string>& messages = *said;
                    joined.clear();
                    for (std::size_t i = 0; i < messages.size(); ++i) {
                        if (i) joined += " | ";
                        appendOneLine(joined, messages[i]);
                    }
                    // Many rows repeat the messages of the row before (a total off 100 %, say).
                    if (lastMessagesCode < 0 || joined != lastJoined) {
                        lastMessagesCode = tables[lay.messagesAt()].code(joined);
                        joined.swap(lastJoined);
                    }
                    codes[lay.messagesAt() * kBatchRows] = lastMessagesCode;
                }
                if (lay.status) codes[lay.statusAt() * kBatchRows] = tables[lay.statusAt()].code(statusText(outcome));
                for (std::size_t k = 0; k < lay.valueIndex.size(); ++k) {
                    const std::string_view t = rec.text[lay.valueIndex[k]];
                    const std::size_t at = lay.firstValueText() + k;
                    codes[at * kBatchRows] = t.data() ? tables[at].code(t) : -1;
                }
                double* staging = stage.data() + (r - staged) * width;
                const std::size_t numbers = lay.numericIndex.size();
                for (std::size_t k = 0; k < numbers; ++k) staging[k] = rec.number[lay.numericIndex[k]];
                for (std::size_t k = 0; k < lay.flagIndex.size(); ++k)
                    staging[numbers + k] = rec.number[lay.flagIndex[k]];
                if (r + 1 - staged == kStageRows || r + 1 == end) {
                    flushStage(job, stage, staged, r + 1 - staged);
                    staged = r + 1;
                }
            }
            job.done.fetch_add(end - begin, std::memory_order_relaxed);
            const std::lock_guard lock(job.m);
            if (--b.chunksLeft == 0) job.finished.notify_all();
        }
    } catch (...) {
        w.failure = std::current_exception();
        // Every worker stops: the run has failed.
        const std::lock_guard lock(job.m);
        job.stop.store(true, std::memory_order_relaxed);
        job.work.notify_all();
        job.finished.notify_all();
    }
}

// The calling thread's part of a run, which it does with the GIL while the workers calculate: `prepare` reads
// a batch's object cells before the workers take it, `assemble` turns a calculated batch into the result's
// texts, in order.
struct Stages {
    virtual void prepare(Batch& b) = 0;
    virtual void assemble(const Batch& b) = 0;
    virtual ~Stages() = default;
};

// Runs the workers over every batch. The calling thread waits for the oldest batch in flight in short slices
// with the GIL released, taking it back after each to let Python run its signal handlers and, when there is
// one, to report progress; when the batch is calculated it assembles it and prepares the next in its slot.
// Ctrl-C (or a progress callback that raises) stops the run within a slice and a row, every worker joined.
// False when Python code raised (its exception is set); an exception of `stages` or of a worker is rethrown
// once every worker has ended.
bool runWorkers(Job& job, std::vector<Worker>& workers, Stages& stages, const py::object& progress) {
    const std::size_t batches = (job.chunks + kBatchChunks - 1) / kBatchChunks;
    const auto slice = std::chrono::milliseconds(progress.is_none() ? 50 : 100);
    bool raised = false;
    std::exception_ptr failure;
    std::vector<std::thread> pool;
    const auto publish = [&](std::size_t i) {
        Batch& b = job.batches[i % kBatchSlots];
        b.index = i;
        b.first = i * kBatchRows;
        b.rows = std::min(job.n - b.first, kBatchRows);
        stages.prepare(b);
        const std::lock_guard lock(job.m);
        b.chunksLeft = (b.rows + kChunkRows - 1) / kChunkRows;
        job.published = std::min(job.chunks, (i + 1) * kBatchChunks);
        job.work.notify_all();
    };
    std::size_t shown = SIZE_MAX;
    const auto report = [&] {
        if (progress.is_none()) return;
        const std::size_t rows = job.done.load(std::memory_order_relaxed);
        if (rows == shown) return;
        shown = rows;
        progress(rows, job.n);
    };
    try {
        if (batches > 0) publish(0);
        pool.reserve(workers.size());
        for (std::size_t t = 0; t < workers.size(); ++t)
            pool.emplace_back([&job, &workers, t] { work(job, workers[t], static_cast<std::uint16_t>(t)); });
        for (std::size_t i = 1; i < std::min(batches, kBatchSlots); ++i) publish(i);
        for (std::size_t a = 0; a < batches && !raised; ++a) {
            Batch& b = job.batches[a % kBatchSlots];
            for (;;) {
                bool ready;
                {
                    const py::gil_scoped_release release;
                    std::unique_lock lock(job.m);
                    job.finished.wait_for(lock, slice, [&] {
                        return b.chunksLeft == 0 || job.stop.load(std::memory_order_relaxed);
                    });
                    ready = b.chunksLeft == 0;
                }
                if (job.stop.load(std::memory_order_relaxed)) break;  // a worker failed
                report();
                if (PyErr_CheckSignals() != 0) {
                    raised = true;
                    break;
                }
                if (ready) break;
            }
            if (raised || job.stop.load(std::memory_order_relaxed)) break;
            stages.assemble(b);
            if (a + kBatchSlots < batches) publish(a + kBatchSlots);
        }
        if (!raised && !job.stop.load(std::memory_order_relaxed)) report();
    } catch (py::error_already_set& e) {
        e.restore();  // what the progress callback raised
        raised = true;
    } catch (...) {
        failure = std::current_exception();
    }
    {
        const std::lock_guard lock(job.m);
        job.stop.store(true, std::memory_order_relaxed);
        job.work.notify_all();
    }
    {
        const py::gil_scoped_release release;
        for (std::thread& t : pool) t.join();
    }
    if (failure) std::rethrow_exception(failure);
    if (raised) return false;
    for (const Worker& w : workers)
        if (w.failure) std::rethrow_exception(w.failure);
    return true;
}

RunOptions runOptions(const std::string& setting, bool addWater, bool autoPressure, bool adjustFe,
                      bool alternateNorm, bool feSeparation, const std::optional<std::string>& feRatio,
                      const std::string& feScheme, const std::string& tasBasis = "volatile-free") {
    RunOptions o;
    const std::optional<Setting> s = parseSetting(setting);
    if (!s) throw py::value_error("setting must be 'plutonic' or 'volcanic', not '" + setting + "'");
    o.setting = *s;
    o.addWater = addWater;
    o.autoPressure = autoPressure;
    o.adjustFe = adjustFe;
    o.alternateNorm = alternateNorm;
    o.feSeparation = feSeparation;
    o.feRatio = feRatio;
    const std::optional<FeScheme> scheme = parseFeScheme(feScheme);
    if (!scheme)
        throw py::value_error(
            "fe_scheme must be 'le-maitre-volcanic', 'le-maitre-plutonic', 'middlemost', "
            "'ratio=R' (R from 0 to 1) or 'none', not '" +
            feScheme + "'");
    o.feScheme = *scheme;
    const std::optional<TasBasis> basis = parseTasBasis(tasBasis);
    if (!basis)
        throw py::value_error("tas_basis must be 'volatile-free' or 'as-analysed', not '" + tasBasis + "'");
    o.tasBasis = *basis;
    o.texts = false;
    return o;
}

dataset::DatasetOptions datasetOptions(const std::string& loi, const std::string& belowDetection,
                                   bool decimalComma, bool feResplit, bool fe2o3IsTotal = false,
                                   bool fe2o3AsMeasured = false, bool allowIronFree = false,
                                   const std::string& h2oMinus = "moisture") {
    dataset::DatasetOptions d;
    if (loi != "volatile" && loi != "as-h2o")
        throw py::value_error("loi must be 'volatile' or 'as-h2o', not '" + loi + "'");
    if (belowDetection != "zero" && belowDetection != "half")
        throw py::value_error("below_detection must be 'zero' or 'half', not '" + belowDetection + "'");
    if (h2oMinus != "moisture" && h2oMinus != "as-water")
        throw py::value_error("h2o_minus must be 'moisture' or 'as-water', not '" + h2oMinus + "'");
    d.loiAsWater = loi == "as-h2o";
    d.halfBelowDetection = belowDetection == "half";
    d.decimalComma = decimalComma;
    d.feResplit = feResplit;
    d.fe2o3IsTotal = fe2o3IsTotal;
    d.fe2o3AsMeasured = fe2o3AsMeasured;
    d.allowIronFree = allowIronFree;
    d.h2oMinusAsWater = h2oMinus == "as-water";
    return d;
}

// The columns of a frame as the data-set reader sees them: (used as (name, the table's spelling), unused,
// user, the name column or None, the total column or None, the columns' choices said once). Raises ValueError
// for a column one edit from an oxide's name and for data without any analysis column, listing the accepted
// names.
py::tuple recognise(const std::vector<std::string>& names, bool fe2o3IsTotal, bool fe2o3AsMeasured,
                    const std::string& h2oMinus) {
    std::vector<std::string> unused;
    dataset::DatasetHeader h;
    const dataset::DatasetOptions o = datasetOptions("volatile", "zero", false, false, fe2o3IsTotal, fe2o3AsMeasured,
                                                 false, h2oMinus);
    try {
        h = dataset::parseDatasetHeader(names, 1, &unused, o);
    } catch (const dataset::CsvError& e) {
        throw py::value_error(e.what());
    }
    if (!h.anyOxide) throw py::value_error(dataset::noAnalysisColumnMessage());
    py::list used, user;
    for (const dataset::DatasetColumn& c : h.columns) {
        if (c.role == dataset::ColumnRole::User)
            user.append(c.header);
        else
            used.append(py::make_tuple(c.header, std::string(c.canonical)));
    }
    const auto column = [&](long at) -> py::object {
        return at < 0 ? py::none() : py::cast(h.columns[static_cast<std::size_t>(at)].header);
    };
    return py::make_tuple(used, py::cast(unused), user, column(h.name), column(h.total), py::cast(h.notes));
}

// A data-set file read with the project's reader, as velmora-cli reads it: (column names, one list of texts
// per column, the input's row number of each row, the file's notes). Repeated or empty names of the user's
// columns are told apart as pandas does ("X.1", "Unnamed: 3"); rows with no analysis are left out and counted
// in the notes. Raises OSError for a file that cannot be opened and ValueError for one that cannot be read
// (not text, no analysis column, a malformed line), naming the line.
py::tuple readFile(const std::string& path, bool decimalComma, bool fe2o3IsTotal, bool fe2o3AsMeasured,
                   const std::string& h2oMinus) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
        throw py::error_already_set();
    }
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{in};
    dataset::DatasetOptions o =
        datasetOptions("volatile", "zero", decimalComma, false, fe2o3IsTotal, fe2o3AsMeasured, false, h2oMinus);
    dataset::DatasetFile file(in, o);
    std::vector<std::vector<std::string>> columns;
    std::vector<long> rows;
    std::vector<std::string> names;
    try {
        if (file.open()) {
            columns.resize(file.header().columns.size());
            dataset::CsvRecord cells;
            while (file.next(cells)) {
                for (std::size_t i = 0; i < cells.size(); ++i) columns[i].emplace_back(cells[i]);
                rows.push_back(file.rowNumber());
            }
            std::unordered_map<std::string, int> seen;
            for (std::size_t i = 0; i < file.headerCells().size(); ++i) {
                std::string name = utf8OrLatin1(file.headerCells()[i]);
                if (name.empty()) name = "Unnamed: " + std::to_string(i);
                const int n = seen[name]++;
                if (n > 0) name += "." + std::to_string(n);
                names.push_back(std::move(name));
            }
        }
    } catch (const dataset::CsvError& e) {
        throw py::value_error(path + ": line " + std::to_string(e.line) + ": " + e.what());
    }
    py::list cols;
    for (const std::vector<std::string>& c : columns) {
        py::array a(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(c.size())});
        auto** cells = static_cast<PyObject**>(a.mutable_data());
        for (std::size_t r = 0; r < c.size(); ++r) {
            const std::string t = utf8OrLatin1(c[r]);
            PyObject* o = PyUnicode_DecodeUTF8(t.data(), static_cast<py::ssize_t>(t.size()), "replace");
            if (!o) throw py::error_already_set();
            Py_XDECREF(cells[r]);
            cells[r] = o;
        }
        cols.append(a);
    }
    std::vector<std::string> notes;
    for (const std::string& n : file.notes()) notes.push_back(utf8OrLatin1(n));
    return py::make_tuple(names, cols, rows, notes);
}

// Calculates every row; returns the number block (numeric columns x rows), the text block (the status, the
// messages, the record's text columns and last the names x rows, objects) and the flag block (each flag's
// values, then each flag's masks x rows, booleans), each in the values record's order.
// `names` is the name column as an object array, or None for no names. `progress`, when not None, is called
// with (rows done, rows) from the calling thread while the workers calculate. The blocks are reserved for
// every row and their pages taken as batches are written; object columns are read a batch at a time.
py::tuple calculate(const py::dict& data, std::size_t n, const std::string& setting, bool addWater,
                    bool autoPressure, bool adjustFe, bool alternateNorm, bool feSeparation,
                    const std::optional<std::string>& feRatio, const std::string& feScheme, int jobs,
                    const py::tuple& missing, const std::string& loi, const std::string& belowDetection,
                    bool decimalComma, bool feResplit, const py::object& progress,
                    const std::string& tasBasis, bool fe2o3IsTotal, bool fe2o3AsMeasured, bool allowIronFree,
                    const std::string& h2oMinus, const std::optional<std::vector<std::string>>& kept,
                    bool keepNames, const py::object& names) {
    RunOptions options = runOptions(setting, addWater, autoPressure, adjustFe, alternateNorm, feSeparation,
                                    feRatio, feScheme, tasBasis);
    if (jobs < 1 || jobs > 256) throw py::value_error("jobs must be a whole number from 1 to 256");
    Layout lay;
    if (kept) {
        ValueSelection keep;
        bool status = false, messages = false;
        for (const std::string& name : *kept) {
            if (name == "status") {
                status = true;
                continue;
            }
            if (name == "messages") {
                messages = true;
                continue;
            }
            const auto* c = std::find_if(kValueColumns.begin(), kValueColumns.end(),
                                         [&](const ValueColumn& v) { return v.name == name; });
            if (c == kValueColumns.end()) throw py::value_error("no column '" + name + "' in the values record");
            keep.set(static_cast<std::size_t>(c - kValueColumns.begin()));
        }
        lay = Layout(keep, status, messages);
    }
    options.values = lay.keep;

    CellReader reader(missing);
    std::vector<std::string> keys;
    for (const auto& [key, value] : data) keys.push_back(py::str(key).cast<std::string>());
    const dataset::DatasetOptions dataset = datasetOptions(loi, belowDetection, decimalComma, feResplit, fe2o3IsTotal,
                                                       fe2o3AsMeasured, allowIronFree, h2oMinus);
    dataset::DatasetHeader header;
    try {
        header = dataset::parseDatasetHeader(keys, 1, nullptr, dataset);
    } catch (const dataset::CsvError& e) {
        throw py::value_error(e.what());
    }
    // Numeric columns are read where they are; object columns a batch at a time (their texts are copies).
    struct ObjectColumn {
        std::string name;
        std::size_t field;
        py::array array;
    };
    std::vector<InputColumn> columns;
    std::vector<ObjectColumn> objects;
    std::size_t at = 0;
    for (const auto& [key, value] : data) {
        const std::string& name = keys[at];
        const py::array a = py::array::ensure(value);
        if (!a) throw py::value_error("column '" + name + "' is not an array");
        if (header.columns[at].role != dataset::ColumnRole::User || static_cast<long>(at) == header.total) {
            if (a.ndim() != 1 || static_cast<std::size_t>(a.shape(0)) != n)
                throw py::value_error("every column must have one cell per row");
            if (a.dtype().kind() == 'O')
                objects.push_back({name, at, a});
            else
                columns.push_back(readColumn(name, at, a, n, reader));
        }
        ++at;
    }
    std::optional<py::array> nameCells;
    if (!names.is_none()) {
        nameCells = py::array::ensure(names);
        if (!*nameCells || nameCells->dtype().kind() != 'O' || nameCells->ndim() != 1 ||
            static_cast<std::size_t>(nameCells->shape(0)) != n)
            throw py::value_error("names must be an object array of one cell per row");
    }

    Job job;
    job.header = &header;
    job.layout = &lay;
    job.dataset = dataset;
    job.dataset.fieldsByValue = true;  // the module shows no field texts
    job.scheme = options.feScheme;
    options.feScheme = FeScheme{};  // the reader splits the iron
    job.columns = &columns;
    job.options = &options;
    job.n = n;
    job.chunks = (n + kChunkRows - 1) / kChunkRows;
    // Reserved, not touched: each page is taken when the worker of its rows writes it.
    py::array_t<double> numbers(
        {static_cast<py::ssize_t>(lay.numericIndex.size()), static_cast<py::ssize_t>(n)});
    job.numbers = numbers.mutable_data();
    py::array_t<bool> flags({static_cast<py::ssize_t>(2 * lay.flagIndex.size()), static_cast<py::ssize_t>(n)});
    job.flags = flags.mutable_data();
    const std::size_t texts = lay.texts();  // the names, when kept, are the block's last row
    auto block = std::make_unique<TextBlock>(texts + (keepNames ? 1 : 0), n);

    const std::size_t threads =
        std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(jobs), job.chunks));
    std::vector<Worker> workers(threads);

    struct Steps : Stages {
        const std::vector<ObjectColumn>& objects;
        CellReader& reader;
        TextBlock& block;
        const std::optional<py::array>& names;
        std::size_t texts, threads;
        std::vector<std::vector<PyObject*>> strings;  // [worker * texts + column]: the batch's texts
        Steps(const std::vector<ObjectColumn>& o, CellReader& r, TextBlock& b, const std::optional<py::array>& nm, std::size_t t,
              std::size_t th)
            : objects(o), reader(r), block(b), names(nm), texts(t), threads(th), strings(t * th) {}
        ~Steps() override { drop(); }
        void drop() {
            for (std::vector<PyObject*>& s : strings) {
                for (PyObject* o : s) Py_DECREF(o);
                s.clear();
            }
        }
        void prepare(Batch& b) override {
            b.cells.clear();
            for (const ObjectColumn& c : objects) {
                const py::array part = py::array::ensure(
                    c.array[py::slice(static_cast<py::ssize_t>(b.first), static_cast<py::ssize_t>(b.first + b.rows),
                                      1)]);
                if (!part) throw py::error_already_set();
                b.cells.push_back(readColumn(c.name, c.field, part, b.rows, reader, b.first));
            }
            b.codes.resize(std::max<std::size_t>(1, texts) * kBatchRows);
            b.tables.resize(threads);
            for (std::vector<TextTable>& t : b.tables) {
                t.resize(texts);
                for (TextTable& table : t) table.clear();
            }
        }
        void assemble(const Batch& b) override {
            const std::size_t chunks = (b.rows + kChunkRows - 1) / kChunkRows;
            std::vector<bool> worked(threads);
            for (std::size_t c = 0; c < chunks; ++c) worked[b.chunkWorker[c]] = true;
            for (std::size_t t = 0; t < threads; ++t)
                if (worked[t])
                    for (std::size_t k = 0; k < texts; ++k)
                        for (const std::string& s : b.tables[t][k].texts()) {
                            PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<py::ssize_t>(s.size()), "replace");
                            if (!o) throw py::error_already_set();
                            strings[t * texts + k].push_back(o);
                        }
            const std::size_t n = block.n;
            // Null first, so that the block's owner can let go of these rows whatever happens below.
            for (std::size_t k = 0; k < block.columns; ++k)
                std::fill_n(block.cells + k * n + b.first, b.rows, nullptr);
            block.filled = b.first + b.rows;
            for (std::size_t k = 0; k < texts; ++k) {
                PyObject** out = block.cells + k * n + b.first;
                const std::int32_t* codes = b.codes.data() + k * kBatchRows;
                for (std::size_t c = 0; c < chunks; ++c) {
                    const std::vector<PyObject*>& own = strings[b.chunkWorker[c] * texts + k];
                    for (std::size_t r = c * kChunkRows; r < std::min(b.rows, (c + 1) * kChunkRows); ++r) {
                        PyObject* o = codes[r] < 0 ? Py_None : own[static_cast<std::size_t>(codes[r])];
                        Py_INCREF(o);
                        out[r] = o;
                    }
                }
            }
            if (block.columns == texts) return drop();  // no names kept
            PyObject** out = block.cells + texts * n + b.first;
            if (names) {
                const auto* in = static_cast<const char*>(names->data());
                const py::ssize_t stride = names->strides(0);
                for (std::size_t r = 0; r < b.rows; ++r) {
                    PyObject* o = *reinterpret_cast<PyObject* const*>(
                        in + static_cast<py::ssize_t>(b.first + r) * stride);
                    if (!o) o = Py_None;
                    Py_INCREF(o);
                    out[r] = o;
                }
            } else {
                for (std::size_t r = 0; r < b.rows; ++r) {
                    Py_INCREF(Py_None);
                    out[r] = Py_None;
                }
            }
            drop();
        }
    } steps(objects, reader, *block, nameCells, texts, threads);
    // KeyboardInterrupt, or what the progress callback raised.
    if (!runWorkers(job, workers, steps, progress)) throw py::error_already_set();

    TextBlock* owned = block.get();
    const py::capsule owner(owned, [](void* p) { delete static_cast<TextBlock*>(p); });
    block.release();
    const auto column = static_cast<py::ssize_t>(sizeof(PyObject*));
    py::array cells(py::dtype("O"), {static_cast<py::ssize_t>(owned->columns), static_cast<py::ssize_t>(n)},
                    {column * static_cast<py::ssize_t>(n), column}, owned->cells, owner);
    return py::make_tuple(numbers, cells, flags);
}

// The values record's columns: (name, "double" | "single" | "flag" | "text", meaning), in output order.
py::list valueColumns() {
    py::list out;
    for (const ValueColumn& c : kValueColumns) {
        const char* type = c.type == ValueType::Double   ? "double"
                           : c.type == ValueType::Single ? "single"
                           : c.type == ValueType::Flag   ? "flag"
                                                         : "text";
        out.append(py::make_tuple(std::string(c.name), type, std::string(c.meaning)));
    }
    return out;
}

py::array_t<double> singlesAsDecimal(
    const py::array_t<double, py::array::c_style | py::array::forcecast>& a) {
    py::array_t<double> out(a.size());
    const double* in = a.data();
    double* o = out.mutable_data();
    for (py::ssize_t i = 0; i < a.size(); ++i) o[i] = singleAsDecimal(in[i]);
    return out;
}

}  // namespace
}  // namespace velmora::python

PYBIND11_MODULE(_velmora, m) {
    using namespace velmora::python;
    m.doc() = "The Velmora calculation over columns of analyses (use the velmora package).";
    m.attr("__version__") = VELMORA_VERSION;
    m.def("calculate", &calculate, py::arg("data"), py::arg("rows"), py::arg("setting"), py::arg("add_water"),
          py::arg("auto_pressure"), py::arg("adjust_fe"), py::arg("alternate_norm"), py::arg("fe_separation"),
          py::arg("fe_ratio"), py::arg("fe_scheme"), py::arg("jobs"), py::arg("missing"), py::arg("loi"),
          py::arg("below_detection"), py::arg("decimal_comma"), py::arg("fe_resplit"), py::arg("progress"),
          py::arg("tas_basis") = "volatile-free", py::arg("fe2o3_is_total") = false,
          py::arg("fe2o3_as_measured") = false, py::arg("allow_iron_free") = false,
          py::arg("h2o_minus") = "moisture", py::arg("columns") = std::nullopt, py::arg("keep_names") = true,
          py::arg("names") = py::none());
    m.def("recognise", &recognise, py::arg("names"), py::arg("fe2o3_is_total") = false,
          py::arg("fe2o3_as_measured") = false, py::arg("h2o_minus") = "moisture");
    m.def("read_file", &readFile, py::arg("path"), py::arg("decimal_comma") = false,
          py::arg("fe2o3_is_total") = false, py::arg("fe2o3_as_measured") = false,
          py::arg("h2o_minus") = "moisture");
    m.def("accepted_columns", [] { return velmora::dataset::acceptedColumnNames(); });
    m.def("value_columns", &valueColumns);
    m.def("field_columns", [] {
        py::list out;
        for (const velmora::dataset::ColumnSpelling& c : velmora::dataset::columnSpellings())
            if (c.role == velmora::dataset::ColumnRole::Field) out.append(std::string(c.spelling));
        return out;
    });
    m.def("default_jobs", [] {
        const unsigned n = std::thread::hardware_concurrency();
        return n == 0 ? 1u : std::min(n, 256u);
    });
    m.def("field_text", [](const py::handle& cell) -> std::optional<std::string> {
        CellReader reader{py::tuple()};
        std::string text;
        try {
            if (!reader.read(cell.ptr(), text)) return std::nullopt;
        } catch (const CellReader::UnreadableCell& e) {
            throw py::type_error("a cell of type " + e.type + " is neither a number nor a text");
        }
        return text;
    });
    m.def("check_fe_scheme", [](const std::string& scheme) {
        runOptions("plutonic", false, false, false, false, false, std::nullopt, scheme);
    });
    m.def("check_tas_basis", [](const std::string& basis) {
        runOptions("plutonic", false, false, false, false, false, std::nullopt, "none", basis);
    });
    // The conversion of the values kept as 32-bit floats, for the tests.
    m.def("_singles_as_decimal", &singlesAsDecimal);
    m.def("_double_text", [](double v) {
        char buf[kNumberTextSize];
        return std::string(buf,
                           static_cast<std::size_t>(std::to_chars(buf, buf + kNumberTextSize, v).ptr - buf));
    });
    m.def("_field_texts", [](const py::array_t<double, py::array::c_style | py::array::forcecast>& a) {
        py::list out;
        char buf[kNumberTextSize];
        for (py::ssize_t i = 0; i < a.size(); ++i) out.append(std::string(fieldText(a.data()[i], buf)));
        return out;
    });
    m.def("_single_text", [](double v) {
        char buf[kNumberTextSize];
        return std::string(fieldText(static_cast<float>(v), buf));
    });
}
