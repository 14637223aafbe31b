"""Shared helpers: the command as the reference, and a comparison of a result with the command's values CSV."""

from __future__ import annotations

import io
import os
import subprocess
from pathlib import Path

import numpy as np
import pandas as pd
import pytest

import velmora

CLI = os.environ.get("VELMORA_CLI", "")
GEN_ROWS = os.environ.get("VELMORA_GEN_ROWS", "")
DATA = Path(os.environ.get("VELMORA_TEST_DATA", Path(__file__).resolve().parents[1] / "data"))
CASES = Path(os.environ.get("VELMORA_TEST_CASES", Path(__file__).resolve().parents[1] / "cli" / "cases"))

# Names may carry stray bytes (the generator's hostile names); they pass through unchanged either way.
ENCODING_ERRORS = "surrogateescape"


def read_texts(path) -> pd.DataFrame:
    """A CSV with every cell as its text, exactly as the command reads it."""
    return pd.read_csv(path, dtype=str, keep_default_na=False, encoding_errors=ENCODING_ERRORS)


def cli_values(path, *args) -> pd.DataFrame:
    """velmora-cli --format values over `path`, read by pandas (numbers parsed exactly)."""
    if not CLI:
        pytest.skip("VELMORA_CLI is not set")
    out = subprocess.run(
        [CLI, "--format", "values", "--jobs", "1", *args, str(path)],
        check=True,
        stdout=subprocess.PIPE,
        env={**os.environ, "LC_ALL": "C"},
    ).stdout
    return pd.read_csv(
        io.BytesIO(out),
        float_precision="round_trip",
        keep_default_na=False,
        na_values={c[0]: [""] for c in velmora.VALUE_COLUMNS if c[1] != "text"},
        dtype={c: str for c in ("name", "status", "messages")}
        | {c[0]: str for c in velmora.VALUE_COLUMNS if c[1] == "text"},
        encoding_errors=ENCODING_ERRORS,
    )


def _flag(x):
    # A range flag as True, False or None, from the module's nullable booleans or the command's texts.
    if x is None or x is pd.NA or (isinstance(x, float) and np.isnan(x)) or x == "":
        return None
    if isinstance(x, str):
        return {"true": True, "false": False}[x.lower()]
    return bool(x)


def _text(x) -> str:
    # The command writes no value and an empty text alike.
    return "" if x is None or (isinstance(x, float) and np.isnan(x)) else str(x)


def _latin1_bytes(name: str) -> str:
    # The command writes a stray byte of a name as the Latin-1 character of that byte; the module gives the
    # name back as it was given.
    return "".join(chr(ord(c) - 0xDC00) if 0xDC80 <= ord(c) <= 0xDCFF else c for c in name)


_CSV_ESCAPES = {0x08: "\\b", 0x0A: "\\n", 0x0C: "\\f", 0x0D: "\\r"}


def _csv_shown(text: str) -> str:
    # The values CSV shows a control character but tab as its JSON escape; the module keeps the text itself.
    return "".join(
        _CSV_ESCAPES.get(ord(c), f"\\u{ord(c):04x}") if ord(c) < 0x20 and c != "\t" else c for c in text
    )


def assert_same(got: pd.DataFrame, want: pd.DataFrame) -> None:
    """`got` (the module's) equals `want` (the command's values CSV): every number bit for bit. Rows the command
    left out (no analysis at all) are the module's too, as `error` rows of a frame: only the command's rows
    are compared."""
    assert list(got.columns) == list(want.columns.drop("row"))
    if len(got) != len(want):
        got = got.iloc[want["row"].to_numpy() - 1]
    assert len(got) == len(want)
    kinds = {"name": "text", "status": "text", "messages": "text"} | {c[0]: c[1] for c in velmora.VALUE_COLUMNS}
    for column, kind in kinds.items():
        g, w = got[column].to_numpy(), want[column].to_numpy()
        if kind == "flag":
            gf, wf = [_flag(x) for x in g], [_flag(x) for x in w]
            assert gf == wf, column
        elif kind == "text":
            gt, wt = [_csv_shown(_text(x)) for x in g], [_text(x) for x in w]
            if column == "name":
                gt = [_latin1_bytes(x) for x in gt]
            bad = [i for i in range(len(gt)) if gt[i] != wt[i]]
            assert not bad, f"{column}, row {bad[0]}: {gt[bad[0]]!r} != {wt[bad[0]]!r}"
        else:
            np.testing.assert_array_equal(g.astype(float), w.astype(float), err_msg=column)


@pytest.fixture(scope="session")
def generated(tmp_path_factory):
    """Makes `rows` generated analyses (typical rocks, or mixed with hostile cells); returns the file."""

    def make(rows: int, seed: int, kind: str) -> Path:
        if not GEN_ROWS:
            pytest.skip("VELMORA_GEN_ROWS is not set")
        path = tmp_path_factory.mktemp("rows") / f"{kind}-{rows}-{seed}.csv"
        with open(path, "wb") as f:
            subprocess.run([GEN_ROWS, str(rows), str(seed), kind], check=True, stdout=f)
        return path

    return make
