"""The values record's indices against a published compilation's own columns (IgRoCS, Verma & Rivera-Gomez 2013;
see tests/data/realdata/README.md), each within its rounding where the basis is the same, and each other
difference for the reason docs/values.md gives. The compilation re-splits all iron by Le Maitre (1976, volcanic)
and works on the analysis adjusted to a volatile-free basis; the command is run with the same iron."""

from __future__ import annotations

import numpy as np
import pandas as pd
import pytest

import velmora
from conftest import DATA, cli_values, read_texts

SAMPLE = DATA / "realdata" / "compilation-sample.csv"
OPTIONS = ("--setting", "volcanic", "--fe-scheme", "le-maitre-volcanic", "--fe-resplit")
SALIC = ["Q_NORM", "C_NORM", "OR_NORM", "AB_NORM", "AN_NORM", "LC_NORM", "NE_NORM", "KP_NORM", "ZIR_NORM"]


@pytest.fixture(scope="module")
def rows():
    """(ours, theirs, kind) for the 48 rows the compilation gives indices for."""
    ours = cli_values(SAMPLE, *OPTIONS)
    texts = read_texts(SAMPLE)
    theirs = texts.apply(pd.to_numeric, errors="coerce")  # empty (or a text) where the compilation has no value
    given = theirs["DI"].notna().to_numpy()
    keep = lambda f: f[given].reset_index(drop=True)  # noqa: E731
    return keep(ours), keep(theirs), keep(texts["ROCK_TYPE"])


def test_the_compilation_rows_are_calculated(rows):
    ours, theirs, _ = rows
    assert len(ours) == 48
    assert (ours["status"] == "ok").all()


@pytest.mark.parametrize(
    "column, theirs_column, bound",
    [
        # Molecular weights: MgO 40.32 and FeO 71.84 here, 40.304 and 71.844 in the compilation.
        ("mg_number", "VAL_MG", 0.012),
        # Rounding only.
        ("FeOt_MgO", "FEOT_MG", 2e-4),
        ("solidification_index", "SI", 2e-4),
        ("alkalinity_ratio", "AR", 1e-4),
    ],
)
def test_same_basis_agrees_within_rounding(rows, column, theirs_column, bound):
    ours, theirs, _ = rows
    difference = (ours[column] - theirs[theirs_column]).abs()
    assert difference.max() <= bound, difference.idxmax()


def test_differentiation_index_differs_by_kaliophilite_and_the_carbonatites_norm(rows):
    ours, theirs, kind = rows
    difference = ours["differentiation_index"] - theirs["DI"]
    carbonatite = (kind == "Carbonatite").to_numpy()
    # The compilation leaves kaliophilite (kalsilite) out; Thornton & Tuttle count it.
    with_kp = (theirs["KP_NORM"].fillna(0) > 1).to_numpy()
    assert with_kp.sum() == 1
    assert np.allclose(difference[with_kp], theirs["KP_NORM"][with_kp], atol=0.1)
    # Elsewhere the two norms agree closely; the carbonatite's norm takes minor oxides this one has not.
    assert difference[~with_kp & ~carbonatite].abs().max() <= 0.04
    assert difference[carbonatite].abs().max() <= 0.5


def test_crystallisation_index_is_the_published_formula_on_the_compilations_norm(rows):
    ours, theirs, kind = rows
    mg_diopside = theirs["DIM_NORM"].fillna(0)
    # The compilation multiplies its whole magnesian diopside by 2.1570577, which Poldervaart & Parker apply to
    # the MgSiO3 in diopside: it exceeds this index by 1.1570577 Mg-di (over 100 for one picrite).
    assert theirs["CI"].max() > 100
    assert (theirs["CI"][mg_diopside > 0] > ours["crystallisation_index"][mg_diopside > 0]).all()
    published = theirs["CI"] - 1.1570577 * mg_diopside
    difference = (ours["crystallisation_index"] - published).abs()
    carbonatite = (kind == "Carbonatite").to_numpy()
    assert difference[~carbonatite].max() <= 0.14
    assert difference[carbonatite].max() <= 2


def test_salic_and_femic_are_the_cipw_groups(rows):
    ours, theirs, kind = rows
    norm = theirs.fillna(0)
    # The compilation's SALIC is q + or + ab + an and its FEMIC di + hy + ol + mt + il + hm.
    assert np.allclose(theirs["SALIC"], norm[["Q_NORM", "OR_NORM", "AB_NORM", "AN_NORM"]].sum(axis=1), atol=1e-6)
    femic = norm[["DIM_NORM", "DIF_NORM", "HY_NORM", "OL_NORM", "MT_NORM", "IL_NORM", "HE_NORM"]].sum(axis=1)
    assert np.allclose(theirs["FEMIC"], femic, atol=1e-6)
    # These are the CIPW groups, which add up to the norm; the same groups of the compilation's norm agree.
    np.testing.assert_allclose(ours["norm_salic_wt_pct"] + ours["norm_femic_wt_pct"], 100, atol=1e-4)
    carbonatite = (kind == "Carbonatite").to_numpy()
    salic = norm[SALIC].sum(axis=1)
    for column, theirs_groups in (("norm_salic_wt_pct", salic), ("norm_femic_wt_pct", norm["SUM_NORM"] - salic)):
        difference = (ours[column] - theirs_groups).abs()
        assert difference[~carbonatite].max() <= 0.07, column
        assert difference[carbonatite].max() <= 1.2, column


def test_the_module_gives_the_commands_indices():
    source = read_texts(SAMPLE)
    module = velmora.calculate(source, setting="volcanic", fe_scheme="le-maitre-volcanic", fe_resplit=True)
    command = cli_values(SAMPLE, *OPTIONS)
    for column in ("mg_number", "differentiation_index", "crystallisation_index", "ASI", "MALI_wt_pct"):
        np.testing.assert_array_equal(module[column].to_numpy(), command[column].to_numpy(), err_msg=column)
    for column in ("alkaline_series", "afm_series", "K2O_series", "frost_fe_class", "frost_mali_class",
                   "frost_asi_class"):
        assert list(module[column].fillna("")) == list(command[column].fillna("")), column
