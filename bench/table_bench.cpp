// The data-set table over a million rows: filling the row store, opening the table (model and view, its first
// paint), sorting by a number and by a text, and filtering. VELMORA_TABLE_ROWS sets the rows (1000000).
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/velmora_table_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "dataset_table.h"
#include "tas_plot.h"

using namespace velmora;

namespace {

long rowsWanted() {
    const long n = qEnvironmentVariableIntValue("VELMORA_TABLE_ROWS");
    return n > 0 ? n : 1000000;
}

// Typical analyses as CSV text, `rows` of them.
std::string analyses(int rows) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    std::string csv = "name,suite,SiO2,TiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O,setting\n";
    const char* suites[] = {"Alpha", "Beta", "Gamma", "Delta"};
    for (int i = 0; i < rows; ++i) {
        char line[256];
        std::snprintf(line, sizeof line, "s%d,%s,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%s\n", i, suites[i % 4],
                      42 + 34 * u(rng), 2 * u(rng), 12 + 7 * u(rng), 1 + 11 * u(rng), 12 * u(rng), 1 + 11 * u(rng),
                      1 + 6 * u(rng), 5 * u(rng), i % 2 ? "volcanic" : "plutonic");
        csv += line;
    }
    return csv;
}

// A few thousand analyses calculated as a load calculates them, then repeated to the rows wanted (the store's
// cost does not depend on the values).
std::shared_ptr<const ValuesTable> seedTable() {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    std::string csv = "name,suite,SiO2,TiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O,setting\n";
    const char* suites[] = {"Alpha", "Beta", "Gamma", "Delta"};
    for (int i = 0; i < 4000; ++i) {
        char line[256];
        std::snprintf(line, sizeof line, "s%d,%s,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%s\n", i, suites[i % 4],
                      42 + 34 * u(rng), 2 * u(rng), 12 + 7 * u(rng), 1 + 11 * u(rng), 12 * u(rng), 1 + 11 * u(rng),
                      1 + 6 * u(rng), 5 * u(rng), i % 2 ? "volcanic" : "plutonic");
        csv += line;
    }
    std::FILE* in = fmemopen(csv.data(), csv.size(), "rb");
    TasDataSetOptions options;
    options.keepTable = true;
    TasDataSet set = readTasDataSet(in, options);
    std::fclose(in);
    return set.table;
}

std::shared_ptr<ValuesTable> grow(const ValuesTable& seed, long rows) {
    auto t = std::make_shared<ValuesTable>(seed.userNames());
    ValuesRecord v;
    std::vector<std::string_view> user(seed.userNames().size());
    std::string name;
    for (long r = 0; r < rows; ++r) {
        const std::size_t i = static_cast<std::size_t>(r) % seed.size();
        seed.record(i, v);
        for (std::size_t k = 0; k < user.size(); ++k) user[k] = seed.user(i, k);
        RowInput in;
        in.field = seed.fields(i);
        in.setting = seed.setting(i);
        name = "s" + std::to_string(r);
        t->append(r + 1, name, seed.outcome(i), seed.messages(i), v, user, in);
    }
    t->shrink();
    return t;
}

struct Fixture {
    std::shared_ptr<const ValuesTable> seed = seedTable();
    std::shared_ptr<const ValuesTable> table = grow(*seed, rowsWanted());
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The window's load of 100 000 rows, with and without the table's row store: what the store adds to a load.
void BM_Load(benchmark::State& state) {
    std::string csv = analyses(100000);
    TasDataSetOptions options;
    options.keepTable = state.range(0) != 0;
    for (auto _ : state) {
        std::FILE* in = fmemopen(csv.data(), csv.size(), "rb");
        benchmark::DoNotOptimize(readTasDataSet(in, options));
        std::fclose(in);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_FillStore(benchmark::State& state) {
    const auto& seed = *fixture().seed;
    for (auto _ : state) benchmark::DoNotOptimize(grow(seed, rowsWanted()));
    state.SetItemsProcessed(state.iterations() * rowsWanted());
}

void BM_OpenTable(benchmark::State& state) {
    const auto table = fixture().table;
    for (auto _ : state) {
        DataSetTableModel model;
        model.setTable(table);
        QTableView view;
        view.setModel(&model);
        view.resize(900, 560);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.show();
        view.scrollToBottom();
        view.grab();  // the first paint
    }
}

void BM_Sort(benchmark::State& state, const char* column) {
    DataSetTableModel model;
    model.setTable(fixture().table);
    const int c = model.columnOfKey(QString::fromLatin1(column));
    bool down = false;
    for (auto _ : state) {
        model.sort(c, down ? Qt::DescendingOrder : Qt::AscendingOrder);
        down = !down;
    }
}

void BM_Filter(benchmark::State& state) {
    DataSetTableModel model;
    model.setTable(fixture().table);
    model.sort(model.columnOfKey(QStringLiteral("SiO2_wt_pct")));
    const QString texts[] = {QStringLiteral("gamma"), QStringLiteral("s99"), QString()};
    std::size_t i = 0;
    for (auto _ : state) model.setFilter(texts[i++ % 3], "suite");
}

}  // namespace

BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FillStore)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Sort, by_SiO2, "SiO2_wt_pct")->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK_CAPTURE(BM_Sort, by_rock_name, "rock_name")->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK_CAPTURE(BM_Sort, by_name, "name")->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->Iterations(6);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    fixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
