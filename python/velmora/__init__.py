"""Velmora's whole calculation for pandas: CIPW norm, classes and names, densities, liquidus, viscosities.

``calculate(frame, **options)`` takes a DataFrame (or a mapping of column name to sequence) of analyses as
compilations write them, or the path of a CSV file, which it reads with the project's own reader as
velmora-cli does, and returns the values record of every row: ``name``, ``status`` ("ok", "stopped",
"error"), ``messages`` (every message of the row, joined with " | "), the frame's other columns as they are, and
the columns of ``VALUE_COLUMNS``, index preserved.

Columns are recognised as velmora-cli's values formats recognise them (the same code): ``SiO2`` ... ``CO2``,
``T``, ``P``, ``crystals``, ``size``, ``name`` and ``setting`` in any case and with a unit such as " (wt%)",
total iron (``FeOT``, ``Fe2O3T``, ``FeO*`` ...), ``LOI``, ``H2O+``/``H2O-`` and the minor oxides. Numeric
columns are read as numbers (NaN: no value); text cells must be numbers, empty, or a missing or below-detection
code (``n.d.``, ``bdl``, ``<0.01`` ...), else the row is an ``error`` row that names the cell. A cell that is
neither a number nor a text (a date, a list, a dict) raises TypeError naming its column and row (counted from
0). Ctrl-C stops a calculation within moments with KeyboardInterrupt, its workers ended and its memory given
back. The result is built batch by batch: beside the input and the result a call holds a few batches of rows.

``velmora.dask.calculate(ddf, **options)`` does the same over a dask DataFrame, partition by partition.
"""

from __future__ import annotations

import numbers
import os
import re
import sys
import warnings
from collections.abc import Mapping
from typing import Any

import numpy as np
import pandas as pd

from . import _velmora

#: The version of the build, as ``velmora-cli --version`` gives it.
__version__: str = _velmora.__version__

__all__ = [
    "__version__",
    "DataSetNote",
    "calculate",
    "calculate_one",
    "check_options",
    "COLUMN_GROUPS",
    "FIELD_COLUMNS",
    "INPUT_COLUMNS",
    "VALUE_COLUMNS",
    "RESULT_COLUMNS",
]

#: The input columns that are fields of the window (oxides in wt%, T in °C, P in bar, crystals in vol%, size in mm).
FIELD_COLUMNS: tuple[str, ...] = tuple(_velmora.field_columns())
#: The input columns of the program's own spelling (any case and the forms compilations use are read too).
INPUT_COLUMNS: tuple[str, ...] = ("name",) + FIELD_COLUMNS + ("setting",)
#: Every column name recognised, and how the others are treated.
ACCEPTED_COLUMNS: str = _velmora.accepted_columns()
#: The values record: (column, "double" | "single" | "flag" | "text", meaning). "single" columns are values the
#: program keeps as 32-bit floats, given as the double nearest their shortest decimal text; "flag" columns
#: (``liquidus_in_range`` ...) are pandas' nullable booleans: True, False, or <NA> where not computed.
VALUE_COLUMNS: tuple[tuple[str, str, str], ...] = tuple(_velmora.value_columns())
#: The columns of a result, in order.
RESULT_COLUMNS: tuple[str, ...] = ("name", "status", "messages") + tuple(c[0] for c in VALUE_COLUMNS)

def _span(first: str, last: str) -> tuple[str, ...]:
    names = [c[0] for c in VALUE_COLUMNS]
    return tuple(names[names.index(first) : names.index(last) + 1])


#: Groups of result columns that ``columns=`` takes by name, each a tuple of columns in the record's order.
COLUMN_GROUPS: dict[str, tuple[str, ...]] = {
    "row": ("name", "status", "messages"),
    "analysis": _span("SiO2_wt_pct", "loi_wt_pct"),
    "conditions": _span("temperature_C", "saturation_water_wt_pct"),
    "tas": _span("tas_SiO2_wt_pct", "iugs_name"),
    "names": ("tas_field_le_bas", "tas_field_cox", "iugs_name")
    + _span("shand_class", "rock_subname"),
    "norm": _span("norm_quartz_wt_pct", "clinopyroxene_pct_of_mafics") + ("norm_salic_wt_pct", "norm_femic_wt_pct"),
    "physical": _span("melt_density_kg_m3", "mineral_expansion_per_K"),
    "indices": _span("mg_number", "ASI"),
    "series": _span("alkaline_series", "frost_asi_class"),
    "calibration": _span("liquidus_in_range", "range_notes"),
}

_BOOLEAN_OPTIONS = ("add_water", "auto_pressure", "adjust_fe", "alternate_norm", "fe_separation")
_DATASET_BOOLEANS = (
    "decimal_comma",
    "fe_resplit",
    "progress",
    "fe2o3_is_total",
    "fe2o3_as_measured",
    "allow_iron_free",
)
_OPTIONS = (
    ("setting",)
    + _BOOLEAN_OPTIONS
    + ("fe_ratio", "fe_scheme", "tas_basis", "jobs", "loi", "below_detection", "h2o_minus", "columns")
    + _DATASET_BOOLEANS
)
# pandas' name for the second and later copies of a repeated column: "SiO2.1", "SiO2.2".
_RENAMED = re.compile(r"(.+)\.([1-9][0-9]*)")
# Frames of at least this many rows show a progress bar when asked.
_PROGRESS_ROWS = 10_000
# Cells that mean "no value" besides None and NaN.
_MISSING = (pd.NA, pd.NaT)


class DataSetNote(UserWarning):
    """A choice the reader made for the whole of a data set (the header's line, a units row, the name column,
    the columns taken as conditions, Fe2O3 as total iron, H2O- as moisture, rows without an analysis left out),
    each given once."""


def check_options(options: Mapping[str, Any], default_jobs: int | None = None) -> dict[str, Any]:
    """The options as the calculation takes them; ValueError for an unknown option or a value it cannot take.

    Options: ``setting`` ("plutonic" or "volcanic", for rows whose ``setting`` cell is empty; default
    plutonic), ``add_water``, ``auto_pressure``, ``adjust_fe``, ``alternate_norm``, ``fe_separation`` (with
    ``alternate_norm``) as booleans, ``fe_ratio`` (the answer to the Fe2O3/(Fe2O3+FeO) question: None for the
    proposed ratio, a number or a text, "" to cancel), ``fe_scheme`` ("le-maitre-volcanic",
    "le-maitre-plutonic", "middlemost", "ratio=R" or "none": the scheme for rows that give total iron only;
    Le Maitre (1976) for the row's setting by default), ``fe_resplit`` (re-split every row's iron by
    ``fe_scheme``), ``tas_basis`` ("volatile-free", the default: the TAS point, fields and ``iugs_name`` of the
    analysis recalculated to 100 % without H2O and CO2, as the IUGS places it, and the indices and series on
    that basis; "as-analysed": the window's point), ``loi`` ("volatile", the default, or "as-h2o": LOI as the water of rows that give none),
    ``below_detection`` ("zero" or "half": what "<x" reads as), ``decimal_comma`` (text cells use "," as the
    decimal mark), ``fe2o3_is_total`` (Fe2O3 beside FeO is total iron: FeO left out, the iron split by the
    scheme), ``fe2o3_as_measured`` (Fe2O3 with no FeO or total-iron column is ferric iron, not total iron),
    ``allow_iron_free`` (rows without any iron are calculated, not refused), ``h2o_minus`` ("moisture", the
    default: H2O- left out of the water, or "as-water": added to H2O+), ``progress`` (a progress bar on
    standard error for long frames), ``jobs`` (worker threads, 1 to 256; default every core) and ``columns``
    (None, the default: the whole record; or a list of result columns and groups of `COLUMN_GROUPS`: see
    `calculate`).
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
    basis = options.get("tas_basis")
    if basis is None:
        basis = "volatile-free"
    if not isinstance(basis, str):
        raise ValueError(f"tas_basis must be 'volatile-free' or 'as-analysed', not {basis!r}")
    _velmora.check_tas_basis(basis)
    out["tas_basis"] = basis
    jobs = options.get("jobs", default_jobs)
    if jobs is None:
        jobs = _velmora.default_jobs()
    if isinstance(jobs, (bool, np.bool_)) or not isinstance(jobs, numbers.Integral) or not 1 <= jobs <= 256:
        raise ValueError(f"jobs must be a whole number from 1 to 256, not {jobs!r}")
    out["jobs"] = int(jobs)
    for name in _DATASET_BOOLEANS:
        value = options.get(name, False)
        if not isinstance(value, (bool, np.bool_)):
            raise ValueError(f"{name} must be True or False, not {value!r}")
        out[name] = bool(value)
    for name, choices in (
        ("loi", ("volatile", "as-h2o")),
        ("below_detection", ("zero", "half")),
        ("h2o_minus", ("moisture", "as-water")),
    ):
        value = options.get(name, choices[0])
        if value not in choices:
            raise ValueError(f"{name} must be {choices[0]!r} or {choices[1]!r}, not {value!r}")
        out[name] = value
    out["columns"] = _columns(options.get("columns"))
    return out


def _columns(asked) -> tuple[str, ...] | None:
    """The result columns `asked` names (columns of `RESULT_COLUMNS` and groups of `COLUMN_GROUPS`), in the
    result's order, each once; None for the whole record."""
    if asked is None:
        return None
    if isinstance(asked, str):
        asked = [asked]
    try:
        asked = list(asked)
    except TypeError:
        raise ValueError(f"columns must be None or a list of column and group names, not {asked!r}") from None
    if not asked:
        raise ValueError("columns must name at least one column or group")
    chosen: set[str] = set()
    for name in asked:
        if not isinstance(name, str):
            raise ValueError(f"columns must be names of columns or groups, not {name!r}")
        if name in COLUMN_GROUPS:
            chosen.update(COLUMN_GROUPS[name])
        elif name in RESULT_COLUMNS:
            chosen.add(name)
        else:
            raise ValueError(
                f"unknown column {name!r} in columns: a column of RESULT_COLUMNS or one of the groups "
                f"{', '.join(COLUMN_GROUPS)}"
            )
    return tuple(c for c in RESULT_COLUMNS if c in chosen)


def _input_columns(columns, opts, notes=True) -> tuple[list[str], str | None, list]:
    """The columns the calculation reads, the name column and the user's own columns, recognised as the
    commands recognise them. A column that looks like an analysis but is not used (``MGO`` beside ``MgO``, an
    oxide the calculation does not know) gives a UserWarning, and so does each choice made on the columns (the
    name column, conditions, Fe2O3 as total iron, H2O- as moisture) when `notes`; ValueError for a column one
    edit from an oxide's name, a repeated column (pandas' ``X.1`` beside an input column ``X`` too) or data
    without any analysis column. Linear in the number of columns."""
    names = [c for c in columns if isinstance(c, str)]
    seen: set[str] = set()
    for c in names:
        if c in seen:
            raise ValueError(f"repeated column {c!r}")
        seen.add(c)
    used, unused, user, name_column, total_column, choices = _velmora.recognise(
        names, opts["fe2o3_is_total"], opts["fe2o3_as_measured"], opts["h2o_minus"]
    )
    used_headers = {header for header, _ in used}
    renamed = [c for c in names if (m := _RENAMED.fullmatch(c)) and m.group(1) in used_headers]
    if renamed:
        raise ValueError(
            f"columns {', '.join(renamed)} repeat an input column (pandas names a repeated column X.1, X.2): "
            "give each column once"
        )
    if unused:
        warnings.warn(
            f"columns not used by the calculation: {', '.join(unused)}", UserWarning, stacklevel=3
        )
    if notes:
        for note in choices:
            warnings.warn(note, DataSetNote, stacklevel=3)
    read = [header for header, canonical in used if canonical != "name"]
    if total_column is not None:
        read.append(total_column)
    passed = set(user) | set(unused)
    others = [c for c in columns if not isinstance(c, str) or c in passed]
    return read, name_column, others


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
    if kind in "bOmM":
        return arr  # dates and durations are refused by the calculation, with the column's name
    return arr.astype(object)


def calculate(data, **options) -> pd.DataFrame:
    """The values record of every analysis in `data`, one row per input row, index preserved.

    `data` is a pandas DataFrame, a mapping of column name to sequence, or the path of a CSV file (a text or
    os.PathLike). A file is read with the project's own reader, as velmora-cli reads it: the header found below
    a title or a line of commas, a units row under it skipped, rows without an analysis left out, UTF-16
    read as text; every cell is a text read by the reader's rules, and the index is each row's place under the
    header, from 0. Every choice the reader made on the file is one `DataSetNote` warning. Columns other than the input
    columns are left alone; a missing column keeps the window's start-up text (oxides empty, T 1000, P 1.0,
    crystals 0, size 1.0), as with the command. A row that stops or fails gives its status and messages in
    its row. With ``columns=[...]`` (names of `RESULT_COLUMNS` and groups of `COLUMN_GROUPS`) the result holds
    only those columns, in the result's order and each exactly as in the whole record, without the frame's own
    columns, and the work only the others need is left out. Options: see `check_options`.
    """
    opts = check_options(options)
    if isinstance(data, (str, os.PathLike)):
        return _calculate_file(os.fspath(data), opts)
    return _calculate(data, opts)


def _calculate_file(path: str, opts: dict[str, Any]) -> pd.DataFrame:
    names, columns, rows, notes = _velmora.read_file(
        path, opts["decimal_comma"], opts["fe2o3_is_total"], opts["fe2o3_as_measured"], opts["h2o_minus"]
    )
    for note in notes:
        warnings.warn(f"{path}: {note}", DataSetNote, stacklevel=3)
    data = dict(zip(names, columns))
    index = pd.Index(np.asarray(rows, dtype=np.int64) - 1)
    return _calculate(data, opts, index=index, notes=False)


def _calculate(data, opts: dict[str, Any], index=None, notes=True) -> pd.DataFrame:
    if isinstance(data, pd.DataFrame):
        keys = list(data.columns)
        index = data.index
        get = data.__getitem__
    elif isinstance(data, Mapping):
        keys = list(data.keys())
        get = data.__getitem__
    else:
        raise TypeError(
            f"data must be a pandas DataFrame, a mapping of columns or a path, not {type(data).__name__}"
        )
    columns, name_column, others = _input_columns(keys, opts, notes)

    arrays = {c: _array(get(c)) for c in columns}
    if name_column is not None:
        arrays[name_column] = _array(get(name_column))
    lengths = {len(a) for a in arrays.values()}
    if len(lengths) > 1:
        raise ValueError("every column must have the same length")
    n = lengths.pop()
    if index is None:
        index = pd.RangeIndex(n)

    kept = opts.get("columns")
    keep_names = kept is None or "name" in kept
    # The names as given: the module copies them into the result's text block (which shares no storage with the
    # input) a batch at a time.
    names = arrays.pop(name_column, None) if name_column is not None else None
    if not keep_names:
        names = None
    elif names is not None and names.dtype != object:
        names = np.array(names, dtype=object)
    progress = _ProgressBar() if opts["progress"] and n >= _PROGRESS_ROWS else None
    try:
        block, texts, flags = _velmora.calculate(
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
            opts["loi"],
            opts["below_detection"],
            opts["decimal_comma"],
            opts["fe_resplit"],
            progress,
            opts["tas_basis"],
            opts["fe2o3_is_total"],
            opts["fe2o3_as_measured"],
            opts["allow_iron_free"],
            opts["h2o_minus"],
            None if kept is None else [c for c in kept if c != "name"],
            keep_names,
            names,
        )
    finally:
        if progress is not None:
            progress.close()
    user = {}
    # With columns= the result holds the columns asked for only: the frame's own columns stay in the frame.
    for c in others if kept is None else ():
        if c not in RESULT_COLUMNS and c not in user:
            values = get(c)
            user[c] = values.to_numpy(copy=True) if isinstance(values, pd.Series) else np.asarray(values)
    return _frame(block, texts, flags, index, user, kept)


class _ProgressBar:
    """A text progress bar on standard error, redrawn as rows are calculated; closed however the run ends."""

    def __init__(self) -> None:
        self._open = False

    def __call__(self, done: int, rows: int) -> None:
        width = 30
        filled = width * done // max(rows, 1)
        # Open before the first character goes out: Ctrl-C can land between any two statements here, and the
        # line must be ended then too.
        self._open = True
        sys.stderr.write(f"\rvelmora: [{'#' * filled}{'.' * (width - filled)}] {done}/{rows} rows")
        if done >= rows:
            sys.stderr.write("\n")
            self._open = False
        sys.stderr.flush()

    def close(self) -> None:
        """Ends the bar's line when the run stopped before its end (Ctrl-C, an error)."""
        if self._open:
            sys.stderr.write("\n")
            sys.stderr.flush()
            self._open = False


def _frame(block: np.ndarray, texts: np.ndarray, flags: np.ndarray, index, user=None, kept=None) -> pd.DataFrame:
    """The result frame over the module's blocks as they are: the numbers (columns x rows, float64), the texts
    (columns x rows, objects, the names last) and the flags (each flag's values, then each flag's masks x rows,
    booleans) become the frame's own blocks and nullable boolean columns, not copied; the user's own columns
    (after the messages) join them. `kept`: the result columns kept (None: all of them)."""
    own = pd.DataFrame(user, index=index, copy=False) if user else None
    layout = _Layout(kept)
    count = len(flags) // 2
    flag_arrays = [pd.arrays.BooleanArray(flags[j], flags[count + j], copy=False) for j in range(count)]
    try:
        return _frame_of_blocks(block, texts, flag_arrays, index, own, layout)
    except (ImportError, AttributeError, TypeError, ValueError, AssertionError):
        # A pandas whose internals differ: the same frame, built with copies.
        return _frame_by_columns(block, texts, flag_arrays, index, own, layout)


class _Layout:
    """The columns of a result and where the module's blocks hold them: the name column (when kept), the status
    and the messages (when kept), then the record's columns kept, in its order; the number block holds the
    record's number columns kept, the flag block the range flags kept, the text block the status, the messages
    and the record's text columns kept, and the names last when kept."""

    def __init__(self, kept) -> None:
        kept = set(RESULT_COLUMNS if kept is None else kept)
        self.head = [c for c in RESULT_COLUMNS[:3] if c in kept]
        self.values = [c for c in VALUE_COLUMNS if c[0] in kept]
        self.numeric = [c[0] for c in self.values if c[1] not in ("text", "flag")]
        self.flags = [c[0] for c in self.values if c[1] == "flag"]
        self.text = [c for c in self.head if c != "name"] + [c[0] for c in self.values if c[1] == "text"]
        if "name" in kept:
            self.text.append("name")
        self.columns = tuple(self.head) + tuple(c[0] for c in self.values)

    def positions(self, users: int) -> tuple[list[int], list[int], list[int]]:
        # Where the number block's, the text block's and the flags' columns go among the result's columns.
        at = {c: i for i, c in enumerate(self.head)}
        first = len(self.head) + users
        at.update({c[0]: first + j for j, c in enumerate(self.values)})
        return [at[c] for c in self.numeric], [at[c] for c in self.text], [at[c] for c in self.flags]


def _frame_of_blocks(block, texts, flag_arrays, index, own, layout) -> pd.DataFrame:
    users = 0 if own is None else own.shape[1]
    numeric, text, flag = layout.positions(users)
    parts = []
    if numeric:
        parts.append((block, numeric))
    if text:
        parts.append((texts, text))
    parts += [(a, [p]) for a, p in zip(flag_arrays, flag)]
    head = len(layout.head)
    columns = list(layout.columns[:head])
    if own is not None:
        columns += list(own.columns)
        parts += [(b.values, [head + i for i in b.mgr_locs.as_array]) for b in own._mgr.blocks]
    columns = pd.Index(columns + list(layout.columns[head:]), dtype=object)
    try:  # pandas 3 and later: the function pandas offers for this
        from pandas.api.internals import create_dataframe_from_blocks
    except ImportError:
        from pandas.core.internals import BlockManager
        from pandas.core.internals.api import make_block

        manager = BlockManager([make_block(v, placement=p, ndim=2) for v, p in parts], [columns, index])
        if hasattr(pd.DataFrame, "_from_mgr"):
            return pd.DataFrame._from_mgr(manager, axes=manager.axes)
        return pd.DataFrame(manager)
    return create_dataframe_from_blocks([(v, np.asarray(p, dtype=np.intp)) for v, p in parts], index, columns)


def _frame_by_columns(block, texts, flag_arrays, index, own, layout) -> pd.DataFrame:
    out = pd.DataFrame(block.T, index=index, columns=layout.numeric, copy=False)
    placed = dict(zip(layout.text, texts))
    placed.update(zip(layout.flags, flag_arrays))
    for position, column in enumerate(layout.columns):
        if column in placed:
            out.insert(position, column, placed[column])
    if own is not None:
        head = len(layout.head)
        out = pd.concat([out.iloc[:, :head], own, out.iloc[:, head:]], axis=1, copy=False)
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
        if value is pd.NA:
            value = None
        elif isinstance(value, np.bool_):
            value = bool(value)
        elif isinstance(value, float) and np.isnan(value):
            value = None
        elif isinstance(value, np.floating):
            value = None if np.isnan(value) else float(value)
        out[column] = value
    return out
