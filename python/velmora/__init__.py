"""Velmora's whole calculation for pandas: CIPW norm, classes and names, densities, liquidus, viscosities.

``calculate(frame, **options)`` takes a DataFrame (or a mapping of column name to sequence) with any of the
input columns ``name``, ``SiO2`` ... ``CO2``, ``T``, ``P``, ``crystals``, ``size`` and ``setting``, and returns
the values record of every row: ``name``, ``status`` ("ok", "stopped", "error"), ``messages`` (every message
of the row, joined with " | ") and the columns of ``VALUE_COLUMNS``, index preserved. Each cell is read as the
window reads what a user types: a text as it is, a number as its shortest text, NaN or None as an empty field.

``velmora.dask.calculate(ddf, **options)`` does the same over a dask DataFrame, partition by partition.
"""

from __future__ import annotations

import numbers
from collections.abc import Mapping
from typing import Any

import numpy as np
import pandas as pd

from . import _velmora

#: The version of the build, as ``velmora-cli --version`` gives it.
__version__: str = _velmora.__version__

__all__ = [
    "__version__",
    "calculate",
    "calculate_one",
    "check_options",
    "FIELD_COLUMNS",
    "INPUT_COLUMNS",
    "VALUE_COLUMNS",
    "RESULT_COLUMNS",
]

#: The input columns that are fields of the window (oxides in wt%, T in °C, P in bar, crystals in vol%, size in mm).
FIELD_COLUMNS: tuple[str, ...] = tuple(_velmora.field_columns())
#: Every input column the calculation reads; other columns are left alone.
INPUT_COLUMNS: tuple[str, ...] = ("name",) + FIELD_COLUMNS + ("setting",)
#: The values record: (column, "double" | "single" | "text", meaning). "single" columns are values the
#: program keeps as 32-bit floats, given as the double nearest their shortest decimal text.
VALUE_COLUMNS: tuple[tuple[str, str, str], ...] = tuple(_velmora.value_columns())
#: The columns of a result, in order.
RESULT_COLUMNS: tuple[str, ...] = ("name", "status", "messages") + tuple(c[0] for c in VALUE_COLUMNS)

_BOOLEAN_OPTIONS = ("add_water", "auto_pressure", "adjust_fe", "alternate_norm", "fe_separation")
_OPTIONS = ("setting",) + _BOOLEAN_OPTIONS + ("fe_ratio", "fe_scheme", "jobs")
# Cells that mean "no value" besides None and NaN.
_MISSING = (pd.NA, pd.NaT)


def check_options(options: Mapping[str, Any], default_jobs: int | None = None) -> dict[str, Any]:
    """The options as the calculation takes them; ValueError for an unknown option or a value it cannot take.

    Options: ``setting`` ("plutonic" or "volcanic", for rows whose ``setting`` cell is empty; default
    plutonic), ``add_water``, ``auto_pressure``, ``adjust_fe``, ``alternate_norm``, ``fe_separation`` (with
    ``alternate_norm``) as booleans, ``fe_ratio`` (the answer to the Fe2O3/(Fe2O3+FeO) question: None for the
    proposed ratio, a number or a text, "" to cancel), ``fe_scheme`` ("le-maitre-volcanic",
    "le-maitre-plutonic", "middlemost", "ratio=R" or "none") and ``jobs`` (worker threads, 1 to 256; default
    every core).
    """
    unknown = [k for k in options if k not in _OPTIONS]
    if unknown:
        raise ValueError(f"unknown option {unknown[0]!r}; the options are {', '.join(_OPTIONS)}")
    out: dict[str, Any] = {}
    setting = options.get("setting")
    if setting is None:
        setting = "plutonic"
    if not isinstance(setting, str) or setting.lower() not in ("plutonic", "volcanic"):
        raise ValueError(f"setting must be 'plutonic' or 'volcanic', not {setting!r}")
    out["setting"] = setting
    for name in _BOOLEAN_OPTIONS:
        value = options.get(name, False)
        if not isinstance(value, (bool, np.bool_)):
            raise ValueError(f"{name} must be True or False, not {value!r}")
        out[name] = bool(value)
    ratio = options.get("fe_ratio")
    if ratio is not None and not isinstance(ratio, str):
        if isinstance(ratio, (bool, np.bool_)) or not isinstance(ratio, numbers.Real) or not np.isfinite(ratio):
            raise ValueError(f"fe_ratio must be None, a number or a text, not {ratio!r}")
        ratio = _velmora.field_text(ratio)
    out["fe_ratio"] = ratio
    scheme = options.get("fe_scheme")
    if scheme is None:
        scheme = "none"
    if not isinstance(scheme, str):
        raise ValueError(f"fe_scheme must be a text such as 'middlemost', not {scheme!r}")
    _velmora.check_fe_scheme(scheme)
    out["fe_scheme"] = scheme
    jobs = options.get("jobs", default_jobs)
    if jobs is None:
        jobs = _velmora.default_jobs()
    if isinstance(jobs, (bool, np.bool_)) or not isinstance(jobs, numbers.Integral) or not 1 <= jobs <= 256:
        raise ValueError(f"jobs must be a whole number from 1 to 256, not {jobs!r}")
    out["jobs"] = int(jobs)
    return out


def _input_columns(columns) -> list[str]:
    """The input columns among `columns`; ValueError for a repeated one or none of the fields."""
    seen: list[str] = []
    for c in columns:
        if isinstance(c, str) and c in INPUT_COLUMNS:
            if c in seen:
                raise ValueError(f"repeated column {c!r}")
            seen.append(c)
    if not any(c in FIELD_COLUMNS for c in seen):
        have = ", ".join(repr(c) for c in list(columns)[:20]) or "none"
        raise ValueError(
            f"no input column: the data needs at least one of {', '.join(FIELD_COLUMNS)} (columns: {have})"
        )
    return seen


def _array(values) -> np.ndarray:
    """A column as a numpy array the native module reads: float64, float32, int64, uint64, bool or object."""
    if not isinstance(values, (pd.Series, pd.Index, np.ndarray)):
        values = pd.Series(values)  # a list of numbers becomes float64, of mixed cells object
    dtype = values.dtype
    if isinstance(dtype, pd.CategoricalDtype) or pd.api.types.is_extension_array_dtype(dtype):
        return pd.Series(values).to_numpy(dtype=object, na_value=None)
    arr = np.asarray(values)
    if arr.ndim != 1:
        raise ValueError("every column must be one-dimensional")
    kind = arr.dtype.kind
    if kind == "f":
        if arr.dtype.itemsize < 4:
            return arr.astype(np.float32)
        if arr.dtype.itemsize > 8:
            return arr.astype(np.float64)
        return arr
    if kind == "i":
        return arr.astype(np.int64, copy=False)
    if kind == "u":
        return arr.astype(np.uint64, copy=False)
    if kind in "bO":
        return arr
    return arr.astype(object)


def _empty_names(n: int) -> np.ndarray:
    names = np.empty(n, dtype=object)
    names.fill(None)
    return names


def calculate(data, **options) -> pd.DataFrame:
    """The values record of every analysis in `data`, one row per input row, index preserved.

    `data` is a pandas DataFrame or a mapping of column name to sequence. Columns other than the input
    columns are left alone; a missing column keeps the window's start-up text (oxides empty, T 1000, P 1.0,
    crystals 0, size 1.0), as with the command. A row that stops or fails gives its status and messages in
    its row. Options: see `check_options`.
    """
    opts = check_options(options)
    if isinstance(data, pd.DataFrame):
        columns = _input_columns(data.columns)
        index = data.index
        get = data.__getitem__
    elif isinstance(data, Mapping):
        columns = _input_columns(list(data.keys()))
        get = data.__getitem__
        index = None
    else:
        raise TypeError(f"data must be a pandas DataFrame or a mapping of columns, not {type(data).__name__}")

    arrays = {c: _array(get(c)) for c in columns}
    lengths = {len(a) for a in arrays.values()}
    if len(lengths) > 1:
        raise ValueError("every column must have the same length")
    n = lengths.pop()
    if index is None:
        index = pd.RangeIndex(n)

    # The names as given, in an array of their own (the result shares no storage with the input).
    names = np.array(arrays.pop("name"), dtype=object) if "name" in arrays else _empty_names(n)
    block, texts = _velmora.calculate(
        arrays,
        n,
        opts["setting"],
        opts["add_water"],
        opts["auto_pressure"],
        opts["adjust_fe"],
        opts["alternate_norm"],
        opts["fe_separation"],
        opts["fe_ratio"],
        opts["fe_scheme"],
        opts["jobs"],
        _MISSING,
    )
    return _frame(block, texts, names, index)


def _frame(block: np.ndarray, texts: list[np.ndarray], names: np.ndarray, index) -> pd.DataFrame:
    # The numbers stay one block (no copy); the text columns go in at their places.
    numeric = [c[0] for c in VALUE_COLUMNS if c[1] != "text"]
    out = pd.DataFrame(block.T, index=index, columns=numeric, copy=False)
    text_names = ["status", "messages"] + [c[0] for c in VALUE_COLUMNS if c[1] == "text"]
    placed = dict(zip(text_names, texts))
    placed["name"] = names
    for position, column in enumerate(RESULT_COLUMNS):
        if column in placed:
            out.insert(position, column, placed[column])
    return out


def calculate_one(analysis: Mapping[str, Any], **options) -> dict[str, Any]:
    """The values record of one analysis given as a mapping of input column to cell; None where no value."""
    if not isinstance(analysis, Mapping):
        raise TypeError(f"analysis must be a mapping of columns, not {type(analysis).__name__}")
    options.setdefault("jobs", 1)
    data = {}
    for column, cell in analysis.items():
        data[column] = np.empty(1, dtype=object)
        data[column][0] = cell
    row = calculate(data, **options).iloc[0]
    out: dict[str, Any] = {}
    for column, value in row.items():
        if isinstance(value, float) and np.isnan(value):
            value = None
        elif isinstance(value, np.floating):
            value = None if np.isnan(value) else float(value)
        out[column] = value
    return out
