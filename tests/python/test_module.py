"""velmora.calculate against the command, cell types, options, errors and threads."""

from __future__ import annotations

import concurrent.futures
import datetime
import io
import json
import os
import signal
import subprocess
import sys
import time
from decimal import Decimal

import numpy as np
import pandas as pd
import pytest

import velmora
from conftest import CASES, CLI, DATA, assert_same, cli_values, read_texts


SAME_AS_COMMAND = [
    (DATA / "examples.csv", "texts"),
    (CASES / "junk.csv", "texts"),
    (CASES / "messages.csv", "texts"),
    # pandas reads "NaN" and "NA" cells as no value before the module sees them, so only clean files this way.
    (DATA / "examples.csv", "pandas"),
]


@pytest.mark.parametrize("path,read", SAME_AS_COMMAND, ids=["examples", "junk", "messages", "examples-pandas"])
def test_same_as_command(path, read):
    # Cells as texts are what the command reads; cells as pandas parses them (numbers as floats) read the same.
    frame = read_texts(path) if read == "texts" else pd.read_csv(path, encoding_errors="surrogateescape")
    assert_same(velmora.calculate(frame, jobs=2), cli_values(path))


OPTIONS = [
    ({"setting": "volcanic"}, ["--setting", "volcanic"]),
    ({"add_water": True}, ["--add-water"]),
    ({"auto_pressure": True}, ["--auto-pressure"]),
    ({"adjust_fe": True}, ["--adjust-fe"]),
    ({"adjust_fe": True, "fe_ratio": 0.3}, ["--adjust-fe", "--fe-ratio", "0.3"]),
    ({"adjust_fe": True, "fe_ratio": "0,25 x"}, ["--adjust-fe", "--fe-ratio", "0,25 x"]),
    ({"adjust_fe": True, "fe_ratio": ""}, ["--adjust-fe", "--fe-ratio="]),
    ({"alternate_norm": True}, ["--alternate-norm"]),
    ({"alternate_norm": True, "fe_separation": True}, ["--alternate-norm", "--fe-separation"]),
    ({"fe_scheme": "middlemost"}, ["--fe-scheme", "middlemost"]),
    ({"fe_scheme": "le-maitre-volcanic", "add_water": True}, ["--fe-scheme", "le-maitre-volcanic", "--add-water"]),
    ({"fe_scheme": "ratio=0.2", "setting": "VOLCANIC"}, ["--fe-scheme", "ratio=0.2", "--setting", "volcanic"]),
    ({"tas_basis": "as-analysed"}, ["--tas-basis", "as-analysed"]),
    ({"tas_basis": "volatile-free", "fe_scheme": "middlemost"},
     ["--tas-basis", "volatile-free", "--fe-scheme", "middlemost"]),
]


@pytest.mark.parametrize("options,args", OPTIONS, ids=[" ".join(a) for _, a in OPTIONS])
def test_options_as_command(options, args):
    path = DATA / "examples.csv"
    assert_same(velmora.calculate(read_texts(path), **options), cli_values(path, *args))


def test_iron_question_as_command():
    path = CASES / "fe_ratio.csv"
    for options, args in [({"adjust_fe": True}, ["--adjust-fe"]),
                          ({"adjust_fe": True, "fe_ratio": 0.3}, ["--adjust-fe", "--fe-ratio", "0.3"])]:
        assert_same(velmora.calculate(pd.read_csv(path), **options), cli_values(path, *args))


def test_missing_columns_keep_start_up_texts(tmp_path):
    # Without T, P, crystals, size and setting, as the command without those columns.
    frame = read_texts(DATA / "examples.csv")
    oxides = frame[["name"] + list(velmora.FIELD_COLUMNS[:13])]
    path = tmp_path / "oxides.csv"
    oxides.to_csv(path, index=False)
    assert_same(velmora.calculate(oxides), cli_values(path))


def test_generated_rows_as_command_with_any_jobs(generated):
    path = generated(3000, 11, "random")
    frame = read_texts(path)
    one = velmora.calculate(frame, jobs=1)
    assert_same(one, cli_values(path))
    for jobs in (2, 5):
        pd.testing.assert_frame_equal(velmora.calculate(frame, jobs=jobs), one)


NUMBER_OPTIONS = [
    ({}, []),
    ({"fe_scheme": "middlemost", "fe_resplit": True}, ["--fe-scheme", "middlemost", "--fe-resplit"]),
    ({"adjust_fe": True, "fe_ratio": 0.3}, ["--adjust-fe", "--fe-ratio", "0.3"]),
    ({"auto_pressure": True, "add_water": True, "setting": "volcanic"},
     ["--auto-pressure", "--add-water", "--setting", "volcanic"]),
    ({"alternate_norm": True, "tas_basis": "as-analysed"}, ["--alternate-norm", "--tas-basis", "as-analysed"]),
]


@pytest.mark.parametrize("options,args", NUMBER_OPTIONS, ids=[" ".join(a) or "default" for _, a in NUMBER_OPTIONS])
def test_generated_numbers_as_command_with_any_jobs(generated, options, args):
    # Columns of numbers (float64, the cells pandas parses) reach the calculation as values: the same record as
    # the command's, which reads their texts, whatever the workers and the options.
    path = generated(2000, 12, "typical")
    frame = pd.read_csv(path, float_precision="round_trip", encoding_errors="surrogateescape")
    assert (frame.dtypes == np.float64).sum() >= 13
    want = cli_values(path, *args)
    for jobs in (1, 2, 3):
        assert_same(velmora.calculate(frame, jobs=jobs, **options), want)


# Cells of one column: each as a typed value and as the text a user would type for it.
CELLS = [
    ("float", 50.5, "50.5"),
    ("int", 50, "50"),
    ("text", " 50.5 ", " 50.5 "),
    ("junk", "abc", "abc"),
    ("None", None, ""),
    ("NaN", float("nan"), ""),
    ("pandas NA", pd.NA, ""),
    ("NaT", pd.NaT, ""),
    ("decimal", Decimal("50.50"), "50.50"),
    ("numpy float32", np.float32(50.3), "50.3"),
    ("numpy float64", np.float64(0.1), "0.1"),
    ("numpy int", np.int16(49), "49"),
    ("huge int", 10**30, "1" + "0" * 30),
    ("True", True, "True"),
    ("numpy False", np.bool_(False), "False"),
    ("tiny", 1e-40, "1e-40"),
    ("big", 3.4e38, "3.4e+38"),
    ("inf", float("inf"), "inf"),
    ("bytes", b"48.25", "48.25"),
]


def _frame(si_cells):
    n = len(si_cells)
    base = read_texts(DATA / "examples.csv").iloc[[4] * n].reset_index(drop=True)
    base["SiO2"] = pd.Series(si_cells, dtype=object)
    return base


def test_cells_read_as_typed_text():
    typed = _frame([c[1] for c in CELLS])
    texts = _frame([c[2] for c in CELLS])
    got, want = velmora.calculate(typed), velmora.calculate(texts)
    for i, (label, _, _) in enumerate(CELLS):
        pd.testing.assert_series_equal(got.iloc[i], want.iloc[i], check_exact=True, obj=label)


# Columns of each kind, with the texts a user would type for their cells.
COLUMNS = {
    "float64": (pd.Series([50.5, np.nan, 48.0], dtype="float64"), ["50.5", "", "48"]),
    "float32": (pd.Series([50.3, np.nan, 48.0], dtype="float32"), ["50.3", "", "48"]),
    "float16": (pd.Series([50.5, np.nan, 48.0], dtype="float16"), ["50.5", "", "48"]),
    "Float64": (pd.Series([50.5, None, 48.0], dtype="Float64"), ["50.5", "", "48"]),
    "Int64": (pd.Series([50, None, 48], dtype="Int64"), ["50", "", "48"]),
    "int8": (pd.Series([50, -1, 48], dtype="int8"), ["50", "-1", "48"]),
    "uint64": (pd.Series([50, 2**64 - 1, 48], dtype="uint64"), ["50", str(2**64 - 1), "48"]),
    "bool": (pd.Series([True, False, True]), ["True", "False", "True"]),
    "string": (pd.Series(["50.5", None, "48"], dtype="string"), ["50.5", "", "48"]),
    "category": (pd.Series(["50.5", None, "48"], dtype="category"), ["50.5", "", "48"]),
    "list": ([50.5, None, 48.0], ["50.5", "", "48"]),
    "numpy str": (np.array(["50.5", "", "48"]), ["50.5", "", "48"]),
    # Views read where they are: a column of a 2-D array, a reversed one, another byte order.
    "float64 of a 2-D array": (np.array([[50.5, 1.0], [np.nan, 2.0], [48.0, 3.0]])[:, 0], ["50.5", "", "48"]),
    "float32 of a 2-D array": (np.array([[50.3, 1], [np.nan, 2], [48, 3]], dtype="float32")[:, 0], ["50.3", "", "48"]),
    "int64 reversed": (np.array([48, -1, 50], dtype="int64")[::-1], ["50", "-1", "48"]),
    "bool of a 2-D array": (np.array([[True, False], [False, True], [True, True]])[:, 0], ["True", "False", "True"]),
    "big-endian float64": (np.array([50.5, np.nan, 48.0], dtype=">f8"), ["50.5", "", "48"]),
    "objects of a 2-D array": (np.array([["50.5", 1], [None, 2], ["48", 3]], dtype=object)[:, 0], ["50.5", "", "48"]),
}


@pytest.mark.parametrize("kind", COLUMNS)
def test_column_types_read_as_their_texts(kind):
    column, texts = COLUMNS[kind]
    got = velmora.calculate({"SiO2": column, "Al2O3": [15.0] * 3, "MgO": [8] * 3})
    want = velmora.calculate({"SiO2": np.array(texts, dtype=object), "Al2O3": ["15"] * 3, "MgO": ["8"] * 3})
    pd.testing.assert_frame_equal(got, want, check_exact=True)


def test_index_and_rows_line_up():
    frame = pd.read_csv(DATA / "examples.csv")
    frame.index = [f"r{i}" for i in range(len(frame))][::-1]
    frame["other"] = np.arange(len(frame))  # the user's own columns go through after the messages
    result = velmora.calculate(frame)
    assert result.index.equals(frame.index)
    assert list(result.columns) == list(velmora.RESULT_COLUMNS[:3]) + ["other"] + list(velmora.RESULT_COLUMNS[3:])
    assert (result["other"] == frame["other"]).all()
    shuffled = frame.sample(frac=1, random_state=3)
    pd.testing.assert_frame_equal(velmora.calculate(shuffled), result.loc[shuffled.index])


def test_result_does_not_alias_the_input():
    frame = read_texts(DATA / "examples.csv").head(5)
    before = frame.copy()
    result = velmora.calculate(frame)
    result.loc[:, "name"] = "changed"
    pd.testing.assert_frame_equal(frame, before)


def test_result_holds_the_calculated_blocks_uncopied(monkeypatch):
    # The frame keeps the module's number, text and flag blocks as they are (a flag's values and its mask), and
    # none of its columns is the input's storage (the input's own columns and the names are copied).
    frame = pd.read_csv(DATA / "examples.csv")
    frame["other"] = np.arange(len(frame))
    returned = []
    native = velmora._velmora.calculate
    monkeypatch.setattr(velmora._velmora, "calculate", lambda *args: returned.append(native(*args)) or returned[0])
    result = velmora.calculate(frame)
    numbers, texts, flags = returned[0]
    for name, kind, _ in velmora.VALUE_COLUMNS + (("status", "text", ""), ("messages", "text", ""),
                                                  ("name", "text", "")):
        if kind == "flag":
            column = result[name].array
            assert column.dtype == "boolean", name
            assert np.shares_memory(column._data, flags) and np.shares_memory(column._mask, flags), name
            continue
        assert np.shares_memory(result[name].to_numpy(), texts if kind == "text" else numbers), name
    for column in result.columns:
        assert not any(np.shares_memory(result[column].to_numpy(), frame[c].to_numpy()) for c in frame.columns)


def test_result_types():
    result = velmora.calculate(read_texts(DATA / "examples.csv"))
    for name, kind, _ in velmora.VALUE_COLUMNS:
        want = {"text": object, "flag": pd.BooleanDtype()}.get(kind, np.float64)
        assert result[name].dtype == want, name
    assert set(result["status"]) <= {"ok", "stopped", "error"}
    assert all(isinstance(m, str) for m in result["messages"])
    # No value is None for the texts (an empty text is a text).
    assert result["rock_subname"].map(lambda x: x is None or isinstance(x, str)).all()


def test_empty_frame():
    result = velmora.calculate(pd.DataFrame({"SiO2": pd.Series([], dtype=float), "name": []}))
    assert len(result) == 0
    assert list(result.columns) == list(velmora.RESULT_COLUMNS)
    assert (result.dtypes[[c[0] for c in velmora.VALUE_COLUMNS if c[1] in ("double", "single")]] == np.float64).all()
    assert (result.dtypes[[c[0] for c in velmora.VALUE_COLUMNS if c[1] == "flag"]] == pd.BooleanDtype()).all()


def test_row_with_unknown_setting_fails_alone():
    frame = read_texts(DATA / "examples.csv").head(3)
    frame.loc[1, "setting"] = "basaltic"
    result = velmora.calculate(frame)
    assert list(result["status"]) == ["ok", "error", "ok"]
    assert result.loc[1, "messages"] == "setting must be plutonic or volcanic, not 'basaltic'"
    numbers = [c[0] for c in velmora.VALUE_COLUMNS if c[1] != "text"]
    assert result.loc[1, numbers].isna().all()
    alone = velmora.calculate(frame.iloc[[0, 2]])
    pd.testing.assert_frame_equal(result.iloc[[0, 2]], alone)


def test_stopped_rows_give_status_and_messages():
    result = velmora.calculate({"SiO2": ["", "abc", "50"], "MgO": ["", "", "-5"]})
    assert (result["status"] != "ok").any()
    for status, messages in zip(result["status"], result["messages"]):
        assert status in ("ok", "stopped", "error")
        if status != "ok":
            assert messages


@pytest.mark.parametrize(
    "options,message",
    [
        ({"add_waters": True}, "unknown option 'add_waters'"),
        ({"setting": "basaltic"}, "setting must be 'plutonic' or 'volcanic'"),
        ({"setting": 1}, "setting must be"),
        ({"add_water": "yes"}, "add_water must be True or False"),
        ({"alternate_norm": 1}, "alternate_norm must be True or False"),
        ({"fe_scheme": "le-maitre"}, "fe_scheme must be"),
        ({"fe_scheme": "ratio=1.5"}, "fe_scheme must be"),
        ({"fe_scheme": 3}, "fe_scheme must be"),
        ({"tas_basis": "anhydrous"}, "tas_basis must be 'volatile-free' or 'as-analysed'"),
        ({"tas_basis": None, "fe_ratio": True}, "fe_ratio must be"),
        ({"tas_basis": 1}, "tas_basis must be"),
        ({"fe_ratio": True}, "fe_ratio must be"),
        ({"fe_ratio": float("nan")}, "fe_ratio must be"),
        ({"jobs": 0}, "jobs must be a whole number from 1 to 256"),
        ({"jobs": 257}, "jobs must be"),
        ({"jobs": 2.0}, "jobs must be"),
        ({"columns": []}, "columns must name at least one"),
        ({"columns": ["iugs_name", "IUGS"]}, "unknown column 'IUGS' in columns.*groups row, analysis"),
        ({"columns": ["SiO2"]}, "unknown column 'SiO2'"),
        ({"columns": [1]}, "columns must be names"),
        ({"columns": 3}, "columns must be None or a list"),
    ],
)
def test_bad_options_raise(options, message):
    frame = {"SiO2": [50.0]}
    with pytest.raises(ValueError, match=message):
        velmora.calculate(frame, **options)
    with pytest.raises(ValueError, match=message):
        velmora.calculate_one({"SiO2": 50}, **options)


@pytest.mark.parametrize(
    "data,message",
    [
        (pd.DataFrame(), "no analysis column"),
        (pd.DataFrame({"sample": [1, 2]}), "no analysis column.*accepted names: SiO2"),
        (pd.DataFrame({"name": ["a"], "setting": ["volcanic"], "SiO2 ppm": [50]}), "no analysis column"),
        (pd.DataFrame({"Al203": [15.0], "SiO2": [50.0]}), "column 'Al203' resembles Al2O3"),
        (pd.DataFrame([[50, 51]], columns=["SiO2", "SiO2"]), "repeated column 'SiO2'"),
        ({"SiO2": [50, 51], "MgO": [8]}, "same length"),
    ],
)
def test_unusable_data_raises(data, message):
    with pytest.raises(ValueError, match=message):
        velmora.calculate(data)


def test_data_of_another_kind_raises():
    with pytest.raises(TypeError):
        velmora.calculate([[50.0]])


def test_calculate_one():
    rock = {"name": "basalt", "SiO2": 49.2, "TiO2": "1.84", "Al2O3": 15.7, "Fe2O3": 3.79, "FeO": 7.13,
            "MnO": 0.2, "MgO": 6.73, "CaO": 9.47, "Na2O": 2.91, "K2O": 1.1, "P2O5": 0.35, "H2O": None,
            "setting": "volcanic", "notes": "left alone"}
    one = velmora.calculate_one(rock, add_water=True)
    frame = velmora.calculate(pd.DataFrame([rock]), add_water=True)
    assert list(one) == list(velmora.RESULT_COLUMNS[:3]) + ["notes"] + list(velmora.RESULT_COLUMNS[3:])
    for column, value in one.items():
        want = frame.loc[0, column]
        if value is None:
            assert want is None or (isinstance(want, float) and np.isnan(want)), column
        else:
            assert value == want and type(value) in (str, float, bool), column
    assert one["name"] == "basalt" and one["status"] == "ok"
    assert one["norm_iron_metal_wt_pct"] is None  # no value with the standard norm


def _samples(rng, bits_dtype, float_dtype):
    """Random bit patterns (every magnitude) and numbers with a few decimals (the fast paths), with edges."""
    width = np.dtype(bits_dtype).itemsize * 8
    bits = rng.integers(0, 2**63, 100_000, dtype=np.uint64) >> (64 - width)
    patterns = bits.astype(bits_dtype).view(float_dtype)
    typed = [np.round(rng.uniform(-1, 1, 20_000) * 10.0**k, d) for k in range(-4, 16, 2) for d in range(0, 10, 2)]
    edge = [0.0, -0.0, 1e-7, 1e-8, 0.1, 1 / 3, 0.5, 1e6, 1e15, 1e16, 12000, 10000, 99999.5, 123456789012345.6,
            8.194265e-05, 1e22, 1e23, 16777216, 16777217, 0.001, 2.0**-10, 3.4e38, 5e-324]
    with np.errstate(invalid="ignore", over="ignore"):  # NaN and infinite patterns are dropped below
        out = np.concatenate([patterns.astype(np.float64), *typed, np.array(edge)]).astype(float_dtype)
    return out[np.isfinite(out)]


def test_numbers_become_their_to_chars_text():
    values = _samples(np.random.default_rng(4), np.uint64, np.float64)
    got = velmora._velmora._field_texts(values)
    want = [velmora._velmora._double_text(v) for v in values.tolist()]
    bad = [i for i in range(len(got)) if got[i] != want[i]]
    assert not bad, [(values[i], got[i], want[i]) for i in bad[:5]]


def test_singles_are_the_double_of_their_shortest_text():
    singles = _samples(np.random.default_rng(5), np.uint32, np.float32)
    got = velmora._velmora._singles_as_decimal(singles.astype(np.float64))
    # The command's text of each (std::to_chars), read by Python's own correctly rounded reading.
    want = np.array([float(velmora._velmora._single_text(s)) for s in singles.tolist()])
    bad = np.nonzero(got != want)[0]
    assert not len(bad), [(singles[i], got[i], want[i]) for i in bad[:5]]


def test_threads_calculate_side_by_side():
    frames = [pd.read_csv(DATA / "examples.csv").sample(frac=1, random_state=s) for s in range(4)]
    alone = [velmora.calculate(f, jobs=1) for f in frames]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        together = list(pool.map(lambda f: velmora.calculate(f, jobs=2), frames))
    for a, b in zip(alone, together):
        pd.testing.assert_frame_equal(a, b)


@pytest.mark.parametrize(
    "cell,type_name",
    [
        (pd.Timestamp("2020-01-01"), "Timestamp"),
        (np.datetime64("2020-01-01"), "numpy.datetime64"),
        (datetime.date(2020, 1, 1), "datetime.date"),
        (datetime.timedelta(days=1), "datetime.timedelta"),
        ([50.0], "list"),
        ({"SiO2": 50.0}, "dict"),
        (object(), "object"),
        (complex(50, 1), "complex"),
    ],
)
def test_cells_neither_number_nor_text_raise(cell, type_name):
    column = pd.Series([50.0, 48.0, cell, 47.0], dtype=object)
    with pytest.raises(TypeError, match=rf"column 'SiO2', row 2: a cell of type {type_name} is neither"):
        velmora.calculate({"SiO2": column, "MgO": [8.0] * 4})


def test_date_columns_raise():
    dates = pd.Series(pd.date_range("2020-01-01", periods=3))
    for column in (dates, dates.dt.tz_localize("UTC"), dates - dates[0]):
        with pytest.raises(TypeError, match="column 'MgO'"):
            velmora.calculate({"SiO2": [50.0] * 3, "MgO": column})


# Runs a long calculation and tells how it ended, with the threads of the process before and after.
_INTERRUPTED_RUN = """
import os, sys
import numpy as np, pandas as pd
import velmora

frame = pd.read_csv(sys.argv[1])
frame = frame.iloc[np.arange(int(sys.argv[2])) % len(frame)].reset_index(drop=True)
threads = lambda: len(os.listdir("/proc/self/task"))
before = threads()
print("calculating", before, flush=True)
try:
    velmora.calculate(frame, jobs=2, progress=True)
    print("completed", flush=True)
except KeyboardInterrupt:
    after = threads()
    again = velmora.calculate(frame.iloc[:3], jobs=2)  # nothing is left in a state that stops the next run
    print("interrupted", before, after, (again.status == "ok").all(), flush=True)
"""


def test_ctrl_c_stops_a_calculation():
    # 400 000 rows: seconds of work on one core, so that the signal comes while the workers run.
    child = subprocess.Popen(
        [sys.executable, "-c", _INTERRUPTED_RUN, str(DATA / "examples.csv"), "400000"],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    try:
        started = child.stdout.readline().split()
        assert started[0] == "calculating", started
        # The workers have started when the process has more threads than before the call, and the progress
        # bar is on when its line begins on standard error.
        while len(os.listdir(f"/proc/{child.pid}/task")) <= int(started[1]) and child.poll() is None:
            time.sleep(0.01)
        shown = b""
        while b"velmora: [" not in shown and child.poll() is None:
            shown += os.read(child.stderr.fileno(), 4096)
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=120)
        err = shown.decode() + err
    finally:
        child.kill()
    if out.startswith("completed"):
        pytest.skip("the calculation ended before the signal came")
    words = out.split()
    assert words[0] == "interrupted", out
    assert words[1] == words[2], f"threads before and after: {words[1:3]}"  # every worker has ended
    assert words[3] == "True", out
    assert err.endswith("\n"), err[-200:]  # the progress bar's line is ended


def _threads() -> int:
    return len(os.listdir("/proc/self/task"))


def _resident() -> int:
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmRSS:"))


# Where in a run of 200 000 rows (a dozen batches) the signal comes: at the first report of rows, halfway, and
# at the report of the last row (the frame not yet made).
@pytest.mark.parametrize("share", [0.0, 0.5, 1.0], ids=["first-report", "halfway", "last-report"])
def test_ctrl_c_at_any_point_stops_and_gives_memory_back(monkeypatch, share):
    frame = pd.read_csv(DATA / "examples.csv")
    frame = frame.iloc[np.arange(200_000) % len(frame)].reset_index(drop=True)
    signalled = []

    class SignalAt:
        # Stands for the progress bar: sends SIGINT to this process once `share` of the rows are reported.
        def __call__(self, done, rows):
            if not signalled and done >= max(1, share * rows):
                signalled.append(done)
                os.kill(os.getpid(), signal.SIGINT)

        def close(self):
            pass

    monkeypatch.setattr(velmora, "_ProgressBar", SignalAt)
    velmora.calculate(frame.head(20_000), jobs=2)  # the module's and pandas' code and caches in place
    threads, resident = _threads(), _resident()
    with pytest.raises(KeyboardInterrupt):
        velmora.calculate(frame, jobs=2, progress=True)
    assert signalled
    assert _threads() == threads  # every worker has ended
    # The blocks and texts of the rows calculated are given back (a whole result here is about 200 MB).
    assert _resident() - resident < 48 * 2**20, (_resident() - resident) / 2**20
    again = velmora.calculate(frame.head(5), jobs=2)
    assert (again.status == "ok").all()


def test_rows_of_many_batches_as_command(generated):
    # Enough rows for the workers to pass over batches of one another and for each batch's slot to be used
    # again; cells as texts, read a batch at a time; the last batch short.
    path = generated(70_001, 17, "random")
    frame = read_texts(path)
    one = velmora.calculate(frame, jobs=1)
    assert_same(one, cli_values(path))
    for jobs in (2, 3):
        pd.testing.assert_frame_equal(velmora.calculate(frame, jobs=jobs), one, check_exact=True)


def test_cell_of_a_later_batch_raises_with_its_row():
    rows = 50_000
    column = pd.Series([50.0] * rows, dtype=object)
    column[40_123] = datetime.date(2020, 1, 1)
    threads = _threads()
    with pytest.raises(TypeError, match=r"column 'SiO2', row 40123: a cell of type datetime.date"):
        velmora.calculate({"SiO2": column, "MgO": [8.0] * rows}, jobs=2)
    assert _threads() == threads


def test_tas_point_volatile_free_by_default():
    wet = {"SiO2": [47.0], "TiO2": [1.5], "Al2O3": [14.0], "Fe2O3": [3.0], "FeO": [7.0], "MgO": [6.0],
           "CaO": [9.0], "Na2O": [3.0], "K2O": [1.0], "H2O": [6.0], "CO2": [2.5], "setting": ["volcanic"]}
    free = velmora.calculate(wet).iloc[0]
    window = velmora.calculate(wet, tas_basis="as-analysed").iloc[0]
    oxides = ["SiO2", "TiO2", "Al2O3", "Fe2O3", "FeO", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5"]
    anhydrous = sum(free[f"{ox}_wt_pct"] for ox in oxides)
    assert free.tas_SiO2_wt_pct == pytest.approx(100 * free.SiO2_wt_pct / anhydrous, rel=1e-6)
    assert free.window_tas_SiO2_wt_pct == window.tas_SiO2_wt_pct == window.window_tas_SiO2_wt_pct
    assert free.tas_SiO2_wt_pct > free.window_tas_SiO2_wt_pct
    assert isinstance(free.iugs_name, str) and free.iugs_name


def test_control_characters_shown_in_the_values_csv(tmp_path):
    """A control character or a line break in a name, a user's column or its header comes out of the values CSV as
    the escape values-jsonl writes, on one line, and pandas reads the whole text; values-jsonl gives the text back.
    (A NUL byte makes the file one that is not text, refused by the reader.)"""
    if not CLI:
        pytest.skip("VELMORA_CLI is not set")
    path = tmp_path / "controls.csv"
    path.write_bytes(
        b'name,"loc\x01ality",SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\n'
        b'"r\x02one","two\r\nlines",50,15,10,10,10,3,2\n'
        b'"t\tab\x1b[0m",plain,60,16,6,4,6,5,3\n'
    )
    env = {**os.environ, "LC_ALL": "C"}
    csv = subprocess.run([CLI, "--format", "values", str(path)], check=True, stdout=subprocess.PIPE, env=env).stdout
    assert csv.count(b"\n") == 3 and b"\x02" not in csv and b"\x01" not in csv and b"\x1b" not in csv
    frame = pd.read_csv(io.BytesIO(csv), dtype=str, keep_default_na=False)
    assert list(frame["name"]) == ["r\\u0002one", "t\tab\\u001b[0m"]
    assert list(frame["loc\\u0001ality"]) == ["two\\r\\nlines", "plain"]
    jsonl = subprocess.run(
        [CLI, "--format", "values-jsonl", str(path)], check=True, stdout=subprocess.PIPE, env=env
    ).stdout
    records = [json.loads(line) for line in jsonl.splitlines()]
    assert [r["name"] for r in records] == ["r\x02one", "t\tab\x1b[0m"]
    assert [r["loc\x01ality"] for r in records] == ["two\r\nlines", "plain"]


# Column selections (columns and groups) and the result's columns they give, in the result's order.
KEPT = [
    (["iugs_name", "tas_field_le_bas"], ["tas_field_le_bas", "iugs_name"]),
    (["status", "rock_name", "name"], ["name", "status", "rock_name"]),
    ("messages", ["messages"]),
    (["liquidus_in_range", "range_notes", "bulk_density_kg_m3"],
     ["bulk_density_kg_m3", "liquidus_in_range", "range_notes"]),
    (["norm"], list(velmora.COLUMN_GROUPS["norm"])),
    (["tas", "names", "series"], None),
    (["indices", "row"], None),
    (["analysis", "conditions", "physical", "calibration"], None),
    ([g for g in velmora.COLUMN_GROUPS], list(velmora.RESULT_COLUMNS)),
]


@pytest.mark.parametrize("kept,columns", KEPT, ids=[str(k) for k, _ in KEPT])
def test_kept_columns_as_in_the_whole_record(generated, kept, columns):
    # Typical rows and hostile ones (stops, faults, junk cells) with a user's column, at 1, 2 and 3 workers: the
    # columns asked for, alone in the result and in its order, hold exactly what the whole record holds.
    frame = pd.concat([read_texts(generated(700, 5, "typical")), read_texts(generated(700, 6, "random"))],
                      ignore_index=True)
    frame["sample_id"] = np.arange(len(frame))
    whole = velmora.calculate(frame, jobs=1)
    if columns is None:
        chosen = set()
        for k in kept:
            chosen.update(velmora.COLUMN_GROUPS[k])
        columns = [c for c in velmora.RESULT_COLUMNS if c in chosen]
    for jobs in (1, 2, 3):
        got = velmora.calculate(frame, jobs=jobs, columns=kept)
        assert list(got.columns) == columns
        pd.testing.assert_frame_equal(got, whole[columns])


def test_groups_cover_the_record():
    # Every column of the result is in some group; no group names a column the result lacks.
    grouped = [c for g in velmora.COLUMN_GROUPS.values() for c in g]
    assert set(grouped) == set(velmora.RESULT_COLUMNS)
    for name, group in velmora.COLUMN_GROUPS.items():
        assert len(set(group)) == len(group), name


def test_kept_columns_with_calculate_one_and_options():
    rock = {"name": "basalt", "SiO2": 49.2, "Al2O3": 15.7, "FeO": 10.5, "MgO": 7.5, "CaO": 10.3, "Na2O": 2.6}
    options = {"setting": "volcanic", "tas_basis": "as-analysed", "fe_scheme": "middlemost"}
    whole = velmora.calculate_one(rock, **options)
    some = velmora.calculate_one(rock, columns=["tas", "status"], **options)
    assert some == {c: whole[c] for c in some}
    assert list(some) == ["status"] + list(velmora.COLUMN_GROUPS["tas"])
