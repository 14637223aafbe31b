// velmora._velmora: the calculation over columns of analyses, for the Python package. Cells are read into
// field texts as a user would type them, rows are spread over worker threads (one RowCalculator each) with
// the GIL released, and the values record comes back as one float64 block plus object columns of texts.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "batch.h"
#include "field_text.h"
#include "values.h"
#include "velmora_version.h"

namespace py = pybind11;

namespace velmora::python {
namespace {

// The input column names, as the command's CSV header names them.
constexpr std::pair<std::string_view, Ctl> kFieldColumns[] = {
    {"SiO2", Ctl::txtSi}, {"TiO2", Ctl::txtTi}, {"Al2O3", Ctl::txtAl}, {"Fe2O3", Ctl::txtF3},
    {"FeO", Ctl::txtF2},  {"MnO", Ctl::txtMn},  {"MgO", Ctl::txtMg},   {"CaO", Ctl::txtCa},
    {"Na2O", Ctl::txtNa}, {"K2O", Ctl::txtK},   {"P2O5", Ctl::txtPh},  {"H2O", Ctl::txtH},
    {"CO2", Ctl::txtCo2}, {"T", Ctl::txtTemp},  {"P", Ctl::txtPres},   {"crystals", Ctl::txtPhi},
    {"size", Ctl::txtDm}};

// One input column. Numeric columns are read straight from their numpy buffer on the workers; object columns
// are turned into texts beforehand, under the GIL, since each of their cells is a Python object anyway.
struct InputColumn {
    enum Kind { F64, F32, I64, U64, Bool, Text } kind = Text;
    std::size_t field = 0;  // index of the field, or kFieldCount for the setting column
    py::array keep;         // keeps the numeric buffer alive
    const void* data = nullptr;
    std::string chars;                // Text: the cells' bytes, one after another
    std::vector<std::int64_t> start;  // Text: where each cell starts; -1 for a missing cell
    std::vector<std::uint32_t> size;  // Text: its length

    // The cell's text in `buf` or `chars`; nullopt for a missing cell (an empty field).
    std::optional<std::string_view> cell(std::size_t r, char (&buf)[kNumberTextSize]) const {
        switch (kind) {
            case F64: {
                const double v = static_cast<const double*>(data)[r];
                if (std::isnan(v)) return std::nullopt;
                return fieldText(v, buf);
            }
            case F32: {
                const float v = static_cast<const float*>(data)[r];
                if (std::isnan(v)) return std::nullopt;
                return fieldText(v, buf);
            }
            case I64:
                return integerText(static_cast<const std::int64_t*>(data)[r], buf);
            case U64:
                return integerText(static_cast<const std::uint64_t*>(data)[r], buf);
            case Bool:
                return static_cast<const bool*>(data)[r] ? std::string_view("True")
                                                         : std::string_view("False");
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
        // Integers of any size, numpy integers, decimals and anything else: their own text.
        out = py::str(o).cast<std::string>();
        return true;
    }

private:
    py::tuple missing_;
    py::object npFloat32_, npFloating_, npBool_;
};

InputColumn readColumn(std::size_t field, const py::array& a, std::size_t n, CellReader& reader) {
    InputColumn c;
    c.field = field;
    if (a.ndim() != 1 || static_cast<std::size_t>(a.shape(0)) != n)
        throw py::value_error("every column must have one cell per row");
    const char kind = a.dtype().kind();
    const auto itemsize = a.dtype().itemsize();
    auto contiguous = [&](auto tag) {
        using T = decltype(tag);
        auto arr = py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(a);
        if (!arr) throw py::error_already_set();
        c.keep = arr;
        c.data = arr.data();
    };
    if (kind == 'f' && itemsize == 8) {
        c.kind = InputColumn::F64;
        contiguous(double{});
    } else if (kind == 'f' && itemsize == 4) {
        c.kind = InputColumn::F32;
        contiguous(float{});
    } else if (kind == 'i' && itemsize == 8) {
        c.kind = InputColumn::I64;
        contiguous(std::int64_t{});
    } else if (kind == 'u' && itemsize == 8) {
        c.kind = InputColumn::U64;
        contiguous(std::uint64_t{});
    } else if (kind == 'b') {
        c.kind = InputColumn::Bool;
        contiguous(bool{});
    } else if (kind == 'O') {
        c.kind = InputColumn::Text;
        c.start.resize(n);
        c.size.resize(n);
        std::string cell;
        for (std::size_t r = 0; r < n; ++r) {
            PyObject* o = *static_cast<PyObject* const*>(a.data(static_cast<py::ssize_t>(r)));
            if (!reader.read(o, cell)) {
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
        throw py::value_error("a column of dtype " + py::str(a.dtype()).cast<std::string>() +
                              " cannot be read (numbers, booleans or objects)");
    }
    return c;
}

// The line breaks of a message as " / ", as the command's CSV writes them.
void appendOneLine(std::string& out, std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '\r' && s[i] != '\n') {
            out.push_back(s[i++]);
            continue;
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        while (i < s.size() && (s[i] == '\r' || s[i] == '\n' || s[i] == ' ')) ++i;
        out += " / ";
    }
}

// The text columns of the result: the status, the messages, then the record's text columns.
struct TextLayout {
    std::vector<std::size_t> valueIndex;    // record index of each text column after the first two
    std::vector<std::size_t> numericIndex;  // record index of each row of the number block
    TextLayout() {
        for (std::size_t i = 0; i < kValueCount; ++i)
            (kValueColumns[i].type == ValueType::Text ? valueIndex : numericIndex).push_back(i);
    }
    std::size_t texts() const { return 2 + valueIndex.size(); }
};

const TextLayout& layout() {
    static const TextLayout l;
    return l;
}

// Texts of one worker, each kept once; rows refer to them by number.
class TextTable {
public:
    std::int32_t code(std::string_view t) {
        // Neighbouring rows often share their texts.
        if (last_ >= 0 && texts_[static_cast<std::size_t>(last_)] == t) return last_;
        last_ = find(t);
        return last_;
    }
    const std::vector<std::string>& texts() const { return texts_; }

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
    std::vector<std::string> texts_;
    std::unordered_map<std::string, std::int32_t, Hash, std::equal_to<>> index_;
    std::int32_t last_ = -1;
};

constexpr std::size_t kChunkRows = 256;
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

struct Job {
    const std::vector<InputColumn>* columns;
    const RunOptions* options;
    std::size_t n = 0;
    double* numbers = nullptr;      // (numeric columns, n)
    std::int32_t* codes = nullptr;  // (text columns, n); -1 for no text
    std::vector<std::uint16_t> chunkWorker;
    std::atomic<std::size_t> nextChunk{0};
};

struct Worker {
    std::vector<TextTable> tables;
    std::exception_ptr failure;
};

void work(Job& job, Worker& w, std::uint16_t id) {
    const TextLayout& lay = layout();
    w.tables.resize(lay.texts());
    RowCalculator calc(*job.options);
    ValuesRecord rec;
    RowInput in;
    char buf[kFieldCount + 1][kNumberTextSize];
    std::string joined;
    std::vector<std::string> lastMessages;
    std::int32_t lastMessagesCode = -1;
    const std::size_t n = job.n;
    const std::size_t chunks = (n + kChunkRows - 1) / kChunkRows;
    const std::int32_t statusError = w.tables[0].code(statusText(Outcome::Error));
    try {
        for (;;) {
            const std::size_t chunk = job.nextChunk.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= chunks) break;
            job.chunkWorker[chunk] = id;
            const std::size_t end = std::min(n, (chunk + 1) * kChunkRows);
            for (std::size_t r = chunk * kChunkRows; r < end; ++r) {
                in.clear();
                std::optional<std::string_view> badSetting;
                for (const InputColumn& c : *job.columns) {
                    const std::optional<std::string_view> t = c.cell(r, buf[c.field]);
                    if (c.field < kFieldCount) {
                        // A missing cell is an empty field, as an empty cell of the command's CSV.
                        in.field[c.field] = t.value_or(std::string_view());
                    } else if (t && !t->empty()) {
                        in.setting = parseSetting(*t);
                        if (!in.setting) badSetting = *t;
                    }
                }
                std::int32_t* codes = job.codes + r;
                Outcome outcome = Outcome::Error;
                bool calculated = false;
                if (badSetting) {
                    joined = "setting must be plutonic or volcanic, not '";
                    appendOneLine(joined, *badSetting);
                    joined += '\'';
                    codes[n] = w.tables[1].code(joined);
                    lastMessagesCode = -1;
                } else {
                    try {
                        calc.run(in);
                        calculated = true;
                        outcome = calc.outcome();
                        // Most rows repeat the messages of the row before (a total off 100 %, say).
                        const auto& messages = calc.messages();
                        if (lastMessagesCode < 0 || messages != lastMessages) {
                            joined.clear();
                            for (std::size_t i = 0; i < messages.size(); ++i) {
                                if (i) joined += " | ";
                                appendOneLine(joined, messages[i]);
                            }
                            lastMessages = messages;
                            lastMessagesCode = w.tables[1].code(joined);
                        }
                        codes[n] = lastMessagesCode;
                    } catch (const std::bad_alloc&) {
                        throw;
                    } catch (const std::exception& e) {
                        codes[n] = w.tables[1].code(e.what());
                        lastMessagesCode = -1;
                    }
                }
                codes[0] = calculated ? w.tables[0].code(statusText(outcome)) : statusError;
                if (calculated) {
                    calc.values(rec);
                } else {
                    rec.number.fill(kNoValue);
                    rec.text.fill(std::string_view());
                }
                for (std::size_t k = 0; k < lay.valueIndex.size(); ++k) {
                    const std::string_view t = rec.text[lay.valueIndex[k]];
                    codes[(2 + k) * n] = t.data() ? w.tables[2 + k].code(t) : -1;
                }
                double* out = job.numbers + r;
                for (std::size_t k = 0; k < lay.numericIndex.size(); ++k) {
                    const std::size_t i = lay.numericIndex[k];
                    // Like the command, which writes no value for a value that is not finite.
                    const double v = rec.number[i];
                    out[k * n] = !std::isfinite(v)                            ? kNoValue
                                 : kValueColumns[i].type == ValueType::Single ? singleAsDecimal(v)
                                                                              : v;
                }
            }
        }
    } catch (...) {
        w.failure = std::current_exception();
        // Leave no chunk to others that this worker could not finish: every worker stops.
        job.nextChunk.store(chunks, std::memory_order_relaxed);
    }
}

RunOptions runOptions(const std::string& setting, bool addWater, bool autoPressure, bool adjustFe,
                      bool alternateNorm, bool feSeparation, const std::optional<std::string>& feRatio,
                      const std::string& feScheme) {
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
    o.texts = false;
    return o;
}

// Calculates every row; returns the number block (numeric columns x rows) and the text columns as object
// arrays, each in the values record's order.
py::tuple calculate(const py::dict& data, std::size_t n, const std::string& setting, bool addWater,
                    bool autoPressure, bool adjustFe, bool alternateNorm, bool feSeparation,
                    const std::optional<std::string>& feRatio, const std::string& feScheme, int jobs,
                    const py::tuple& missing) {
    const RunOptions options =
        runOptions(setting, addWater, autoPressure, adjustFe, alternateNorm, feSeparation, feRatio, feScheme);
    if (jobs < 1 || jobs > 256) throw py::value_error("jobs must be a whole number from 1 to 256");

    CellReader reader(missing);
    std::vector<InputColumn> columns;
    for (const auto& [key, value] : data) {
        const std::string name = py::str(key).cast<std::string>();
        std::size_t field = kFieldCount + 1;
        if (name == "setting") field = kFieldCount;
        for (const auto& [column, ctl] : kFieldColumns)
            if (column == name) field = static_cast<std::size_t>(ctl);
        if (field > kFieldCount) throw py::value_error("unknown column '" + name + "'");
        const py::array a = py::array::ensure(value);
        if (!a) throw py::value_error("column '" + name + "' is not an array");
        columns.push_back(readColumn(field, a, n, reader));
    }

    const TextLayout& lay = layout();
    py::array_t<double> numbers(
        {static_cast<py::ssize_t>(lay.numericIndex.size()), static_cast<py::ssize_t>(n)});
    std::vector<std::int32_t> codes(lay.texts() * n);
    Job job;
    job.columns = &columns;
    job.options = &options;
    job.n = n;
    job.numbers = numbers.mutable_data();
    job.codes = codes.data();
    const std::size_t chunks = (n + kChunkRows - 1) / kChunkRows;
    job.chunkWorker.assign(chunks, 0);
    const std::size_t threads =
        std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(jobs), chunks));
    std::vector<Worker> workers(threads);
    {
        py::gil_scoped_release release;
        std::vector<std::thread> pool;
        pool.reserve(threads - 1);
        for (std::size_t t = 1; t < threads; ++t)
            pool.emplace_back(work, std::ref(job), std::ref(workers[t]), static_cast<std::uint16_t>(t));
        work(job, workers[0], 0);
        for (std::thread& t : pool) t.join();
    }
    for (const Worker& w : workers)
        if (w.failure) std::rethrow_exception(w.failure);

    // Each worker's texts as Python strings, then every row's text from its chunk's worker.
    std::vector<std::vector<std::vector<py::object>>> strings(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        strings[t].resize(lay.texts());
        for (std::size_t k = 0; k < lay.texts() && k < workers[t].tables.size(); ++k)
            for (const std::string& s : workers[t].tables[k].texts())
                strings[t][k].push_back(py::reinterpret_steal<py::object>(
                    PyUnicode_DecodeUTF8(s.data(), static_cast<py::ssize_t>(s.size()), "replace")));
    }
    py::list texts;
    for (std::size_t k = 0; k < lay.texts(); ++k) {
        py::array column(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(n)});
        auto** cells = static_cast<PyObject**>(column.mutable_data());
        for (std::size_t r = 0; r < n; ++r) {
            const std::int32_t c = codes[k * n + r];
            PyObject* o =
                c < 0 ? Py_None
                      : strings[job.chunkWorker[r / kChunkRows]][k][static_cast<std::size_t>(c)].ptr();
            Py_INCREF(o);
            Py_XDECREF(cells[r]);
            cells[r] = o;
        }
        texts.append(column);
    }
    return py::make_tuple(numbers, texts);
}

// The values record's columns: (name, "double" | "single" | "text", meaning), in output order.
py::list valueColumns() {
    py::list out;
    for (const ValueColumn& c : kValueColumns) {
        const char* type = c.type == ValueType::Double   ? "double"
                           : c.type == ValueType::Single ? "single"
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
          py::arg("fe_ratio"), py::arg("fe_scheme"), py::arg("jobs"), py::arg("missing"));
    m.def("value_columns", &valueColumns);
    m.def("field_columns", [] {
        py::list out;
        for (const auto& [name, ctl] : kFieldColumns) out.append(std::string(name));
        return out;
    });
    m.def("default_jobs", [] {
        const unsigned n = std::thread::hardware_concurrency();
        return n == 0 ? 1u : std::min(n, 256u);
    });
    m.def("field_text", [](const py::handle& cell) -> std::optional<std::string> {
        CellReader reader{py::tuple()};
        std::string text;
        if (!reader.read(cell.ptr(), text)) return std::nullopt;
        return text;
    });
    m.def("check_fe_scheme", [](const std::string& scheme) {
        runOptions("plutonic", false, false, false, false, false, std::nullopt, scheme);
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
