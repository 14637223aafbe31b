"""Files as spreadsheets write them through the module: a path read with the project's reader as the command
reads it, the reader's choices as DataSetNote warnings, pandas' ways with repeated columns and missing words."""

from __future__ import annotations

import io
import shutil
import warnings

import numpy as np
import pandas as pd
import pytest

import velmora
from conftest import CASES, assert_same, cli_values

MESSY = CASES / "messy.csv"


@pytest.mark.parametrize("name", ["messy.csv", "messy.utf16le.csv", "messy.utf16be.csv"])
def test_a_path_reads_as_the_command_reads(name):
    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always")
        got = velmora.calculate(str(CASES / name))
    assert_same(got, cli_values(MESSY))
    # The index is each row's place under the header, as pandas would number it.
    assert list(got.index) == [0, 1, 2, 3]
    notes = [str(w.message) for w in said if issubclass(w.category, velmora.DataSetNote)]
    for part in [
        "line 3 taken as the header",
        "line 4 read as units (wt%, ppm) and skipped",
        "names from column 'Sample ID'",
        "3 rows with no analysis (lines 9-12) left out",
    ]:
        assert sum(part in n for n in notes) == 1, notes


def test_a_path_like_and_the_options(tmp_path):
    path = tmp_path / "copy.csv"
    shutil.copy(MESSY, path)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", velmora.DataSetNote)
        plain = velmora.calculate(path)
        total = velmora.calculate(path, fe2o3_is_total=True, allow_iron_free=True, h2o_minus="as-water")
    assert plain.loc[2, "status"] == "error"
    assert plain.loc[2, "messages"] == "no iron given: FeO, Fe2O3 and total iron are empty or 0"
    assert "Fe2O3 may hold total iron" in plain.loc[0, "messages"]
    assert "split by" in total.loc[0, "messages"] and "differ" not in total.loc[0, "messages"]
    assert total.loc[2, "status"] == "ok"
    assert total.loc[1, "H2O_wt_pct"] > plain.loc[1, "H2O_wt_pct"]
    assert plain.loc[3, "iugs_name"] == "calciocarbonatite"
    assert_same(total, cli_values(MESSY, "--fe2o3-is-total", "--allow-iron-free", "--h2o-minus", "as-water"))
    with pytest.raises(ValueError, match="h2o_minus must be"):
        velmora.calculate(path, h2o_minus="water")


@pytest.mark.parametrize(
    "content,error,message",
    [
        (b"sample,locality\na,b\n", ValueError, r"line 1: no analysis column \(SiO2, Al2O3, \.\.\.\) in any line"),
        (b"PK\x03\x04\x14\x00\x06\x00xl/workbook.xml", ValueError, "line 1: this file is not text"),
    ],
)
def test_a_file_refused_in_the_commands_words(tmp_path, content, error, message):
    path = tmp_path / "refused.csv"
    path.write_bytes(content)
    with pytest.raises(error, match=message):
        velmora.calculate(path)


def test_a_missing_file_raises_oserror(tmp_path):
    with pytest.raises(FileNotFoundError):
        velmora.calculate(str(tmp_path / "none.csv"))


@pytest.mark.parametrize(
    "columns,renamed",
    [
        (["SiO2", "FeO", "SiO2.1"], "SiO2.1"),
        (["SiO2", "FeO", "MgO", "MgO.1", "MgO.2"], "MgO.1, MgO.2"),
        (["SIO2 (wt%)", "FeO", "SIO2 (wt%).1"], "SIO2 \\(wt%\\).1"),
    ],
)
def test_pandas_renamed_repeated_columns_raise(columns, renamed):
    data = {c: [1.0] for c in columns}
    with pytest.raises(ValueError, match=f"columns {renamed} repeat an input column"):
        velmora.calculate(data)


def test_a_user_column_with_a_dot_is_the_users():
    got = velmora.calculate({"SiO2": [50.0], "FeO": [9.0], "MgO": [8.0], "sample.1": ["a"], "Ba.2": [3]})
    assert list(got.columns[3:5]) == ["sample.1", "Ba.2"]


def test_pandas_missing_words_kept_as_the_command_reads_them():
    # The README's reading: only an empty cell is no value, so that "NaN" and "null" are refused as the command
    # refuses them.
    text = (
        "name,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\na,NaN,15,9,8,10,3,1\nb,null,15,9,8,10,3,1\n"
        "c,50,15,9,8,10,3,1\n"
    )
    frame = pd.read_csv(io.StringIO(text), keep_default_na=False, na_values=[""])
    got = velmora.calculate(frame)
    assert list(got["status"]) == ["error", "error", "ok"]
    assert got.loc[0, "messages"] == "SiO2: 'NaN' is not a number"
    assert got.loc[1, "messages"] == "SiO2: 'null' is not a number"


def test_the_file_s_own_total_column_through_a_frame():
    frame = pd.DataFrame({"SiO2": [49.5], "TiO2": [1.8], "Al2O3": [14.2], "Fe2O3": [11.5], "FeO": [9.1],
                          "MgO": [7.1], "CaO": [10.9], "Na2O": [2.6], "K2O": [0.4], "Total": [99.2]})
    with pytest.warns(velmora.DataSetNote, match="the file's own totals from column 'Total'"):
        got = velmora.calculate(frame)
    assert "Fe2O3 may hold total iron" in got.loc[0, "messages"]
    assert "Total" in got.columns  # still the user's column


def test_the_header_check_is_linear():
    # 100 000 columns would take minutes if each were compared with every other; the time goal is a benchmark's
    # (bench/python_wide_header.py): here, that a repeat far apart is still found.
    names = ["SiO2", "FeO"] + [f"col_{i}" for i in range(50_000)] + ["col_7"]
    with pytest.raises(ValueError, match="repeated column 'col_7'"):
        velmora._input_columns(names, velmora.check_options({}))
    assert np.isfinite(velmora.calculate({n: [1.0] for n in names[:-1]}).loc[0, "total_wt_pct"])
