"""A published compilation as it comes, through velmora-cli --format values, velmora.calculate and velmora-plot:
every row that gives iron calculated with iron, every cell read as written or the row refused with the reason,
the user's columns kept."""

from __future__ import annotations

import io
import os
import subprocess
import warnings

import numpy as np
import pandas as pd
import pytest

import velmora
from conftest import CASES, CLI, DATA, read_texts

ROWS = DATA / "realdata" / "compilation-rows.csv"
PLOT = os.environ.get("VELMORA_PLOT", "")
IRON = ["FE2O3", "FEO", "FE2O3T", "FEOT"]


def cli_csv(path, *args) -> tuple[bytes, int]:
    if not CLI:
        pytest.skip("VELMORA_CLI is not set")
    run = subprocess.run([CLI, "--format", "values", *args, str(path)], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, env={**os.environ, "LC_ALL": "C"})
    return run.stdout, run.returncode


def test_compilation_through_the_command_and_the_module():
    out, rc = cli_csv(ROWS, "--setting", "volcanic")
    assert rc == 0
    command = pd.read_csv(io.BytesIO(out), dtype=str, keep_default_na=False)
    source = read_texts(ROWS)
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # nothing here looks like an unused analysis column
        warnings.simplefilter("default", velmora.DataSetNote)  # the reader's choices are said, not refused
        module = velmora.calculate(source, setting="volcanic")
        parsed = velmora.calculate(pd.read_csv(ROWS), setting="volcanic")

    # Statuses and messages: the implausible Al2O3 alone is refused, naming the column and the value.
    assert list(command["status"]) == ["ok"] * 9 + ["error", "ok"]
    assert command.loc[9, "messages"] == "AL2O3 '13096' is over 100 wt%"
    assert list(module["status"]) == list(command["status"]) == list(parsed["status"])
    assert list(module["messages"].fillna("")) == list(command["messages"])

    # Every row that gives iron is calculated with iron, split as the messages say.
    has_iron = source[IRON].apply(pd.to_numeric).fillna(0).gt(0).any(axis=1)
    assert has_iron.all()
    ok = command["status"] == "ok"
    for frame in (command, module, parsed):
        iron = frame[["Fe2O3_wt_pct", "FeO_wt_pct"]].apply(pd.to_numeric).sum(axis=1)
        assert (iron[ok] > 0).all()
    assert command["messages"].str.contains("split by Le Maitre \\(1976\\), volcanic").sum() == 7
    # Same numbers either way (the module's frame against the command's texts read back).
    for name, kind, _ in velmora.VALUE_COLUMNS:
        if kind == "flag":
            flags = [None if x is pd.NA else bool(x) for x in module[name]]
            assert flags == [None if not x else x == "true" for x in command[name]], name
        elif kind != "text":
            text = np.array([float(x) if x else np.nan for x in command[name]])
            np.testing.assert_array_equal(module[name].to_numpy(), text, err_msg=name)

    # The user's columns, as they are, after the messages, in both.
    user = [c for c in source.columns if c not in module.columns[:3]
            and c.upper() not in ("SIO2", "TIO2", "AL2O3", "MNO", "MGO", "CAO", "NA2O", "K2O", "P2O5", "CO2", "LOI",
                                  "H2OP", "H2OM", *IRON, "BAO", "COO", "CR2O3", "CS2O", "LI2O", "NIO", "RB2O",
                                  "SO3", "SRO", "V2O3", "ZRO2", "S", "F", "CL")]
    assert "ROC_TAS" in user and "SIO2ADJ" in user and "Q_NORM" in user
    assert list(module.columns[3:3 + len(user)]) == user
    assert (module["ROC_TAS"] == source["ROC_TAS"]).all()
    assert (command["ROC_TAS"] == source["ROC_TAS"]).all()
    assert (command["SAMPLE NAME"] == source["SAMPLE NAME"]).all()


def test_values_csv_reads_as_float64_with_pandas_defaults():
    out, rc = cli_csv(CASES / "compilation.csv", "--setting", "volcanic")
    assert rc == 0
    frame = pd.read_csv(io.BytesIO(out))
    numeric = [c[0] for c in velmora.VALUE_COLUMNS if c[1] in ("double", "single")]
    assert (frame[numeric].dtypes == np.float64).all()
    module = velmora.calculate(read_texts(CASES / "compilation.csv"), setting="volcanic")
    pd.concat([frame[numeric], module[numeric]])  # frames from the two concatenate cleanly
    assert (module[numeric].dtypes == np.float64).all()


def test_module_warns_of_analysis_columns_it_does_not_use():
    with pytest.warns(UserWarning, match="not used by the calculation: MGO, Y2O3"):
        result = velmora.calculate(
            {"SiO2": [50.0], "FeO": [9.0], "MgO": [8.0], "MGO": [7.0], "Y2O3": [0.1], "sample": ["a"]}
        )
    assert result.loc[0, "MgO_wt_pct"] > 0
    assert list(result.columns[3:6]) == ["MGO", "Y2O3", "sample"]


def test_module_dataset_options():
    frame = {"SiO2": ["50"], "Al2O3": ["16"], "FeOT": ["9"], "MgO": ["8"], "CaO": ["10"], "Na2O": ["3"],
             "K2O": ["1"], "LOI": ["2"], "BaO": ["<0,1"]}
    plain = velmora.calculate(frame)
    # A component the calculation does not use never refuses the row: the cell is named and left out.
    assert plain.loc[0, "status"] == "ok" and "BaO: '<0,1' is not a number, left out" in plain.loc[0, "messages"]
    comma = velmora.calculate(frame, decimal_comma=True, below_detection="half", loi="as-h2o")
    assert comma.loc[0, "status"] == "ok"
    assert "read as 0.05 (half the detection limit)" in comma.loc[0, "messages"]
    assert "LOI 2 used as H2O" in comma.loc[0, "messages"]
    assert comma.loc[0, "loi_wt_pct"] == 2 and comma.loc[0, "input_total_wt_pct"] == 99.05
    with pytest.raises(ValueError, match="loi must be"):
        velmora.calculate(frame, loi="water")


def test_progress_bar(capsys):
    frame = pd.DataFrame({"SiO2": np.full(12_000, 50.0), "MgO": 8.0, "Al2O3": 16.0, "CaO": 10.0, "Na2O": 3.0})
    velmora.calculate(frame, progress=True, jobs=2)
    err = capsys.readouterr().err
    assert "12000/12000 rows" in err


@pytest.mark.skipif(not PLOT, reason="VELMORA_PLOT is not set")
def test_figure_of_the_compilation_and_none_without_rows(tmp_path):
    figure = tmp_path / "tas.svg"
    run = subprocess.run([PLOT, str(ROWS), "--setting", "volcanic", "--group", "ROCK_TYPE", "-o", str(figure)],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert figure.stat().st_size > 0
    assert "1 of 11 rows left out: 0 stopped, 1 failed (row 10: AL2O3 '13096' is over 100 wt%)" in run.stderr
    assert "Lamproite" in figure.read_text()  # the user's column groups the points
    empty = tmp_path / "none.svg"
    run = subprocess.run([PLOT, str(CASES / "all_refused.csv"), "-o", str(empty)], capture_output=True, text=True)
    assert run.returncode == 4
    assert "none of the 2 rows could be calculated; no figure written" in run.stderr
    assert not empty.exists()


RANGES = DATA / "realdata" / "compilation-rows.ranges.txt"


def _range_lines(frame, flag_of) -> list[str]:
    # One line a row: row, sample, status, a letter a model (T within, F outside, - not reached), the notes.
    flags = [c[0] for c in velmora.VALUE_COLUMNS if c[1] == "flag"]
    lines = []
    for i, (_, r) in enumerate(frame.iterrows(), start=1):
        letters = "".join({True: "T", False: "F", None: "-"}[flag_of(r[f])] for f in flags)
        notes = r["range_notes"]
        notes = "" if notes is None or (isinstance(notes, float) and np.isnan(notes)) else notes
        lines.append("\t".join([str(i), r["SAMPLE NAME"], r["status"], letters, notes]))
    return lines


def test_rows_outside_their_models_ranges():
    """Which rows of the published sample leave a model's range, and by how much: the same in the command's
    values record and the module, and as the golden file says."""
    out, rc = cli_csv(ROWS, "--setting", "volcanic")
    assert rc == 0
    command = pd.read_csv(io.BytesIO(out), dtype=str, keep_default_na=False)
    module = velmora.calculate(read_texts(ROWS), setting="volcanic")
    from_command = _range_lines(command, lambda x: None if x == "" else x == "true")
    from_module = _range_lines(module, lambda x: None if x is pd.NA else bool(x))
    assert from_module == from_command
    golden = [line for line in RANGES.read_text(encoding="utf-8").splitlines() if not line.startswith("#")]
    assert from_command == golden
