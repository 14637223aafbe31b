"""velmora.dask over a local cluster of two worker processes: the same frame as one process gives."""

from __future__ import annotations

import time

import numpy as np
import pandas as pd
import pytest

import velmora
import velmora.dask

dask = pytest.importorskip("dask")
dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

ROWS = 200_000


@pytest.fixture(scope="module")
def rocks(generated):
    frame = pd.read_csv(generated(ROWS, 21, "typical"))
    # Junk here and there, a gap, and an index of its own that the result must keep.
    frame.loc[frame.index[::997], "SiO2"] = "abc"
    frame.loc[frame.index[::991], "Na2O"] = np.nan
    frame.loc[frame.index[::1009], "setting"] = "basaltic"
    frame.index = pd.RangeIndex(10 * ROWS, 11 * ROWS)
    return frame


def test_cluster_gives_the_single_process_frame(rocks, tmp_path):
    want = velmora.calculate(rocks, jobs=1)
    assert want["messages"].str.contains("setting must be").sum() == len(rocks.index[::1009])
    # A busy machine starts worker processes slowly: time limits far above dask's 30 s, and a scratch folder
    # of this run's own (two runs at once must not share one).
    slow = {"distributed.comm.timeouts.connect": "300s", "distributed.comm.timeouts.tcp": "300s"}
    with dask.config.set(slow), distributed.LocalCluster(
        n_workers=2,
        threads_per_worker=1,
        processes=True,
        dashboard_address=":0",  # no fixed port
        host="127.0.0.1",
        local_directory=str(tmp_path),
    ) as cluster:
        with distributed.Client(cluster) as client:
            ddf = dd.from_pandas(rocks, npartitions=8)
            lazy = velmora.dask.calculate(ddf)
            assert list(lazy.columns) == list(velmora.RESULT_COLUMNS)
            assert lazy.npartitions == 8 and lazy.divisions == ddf.divisions
            start = time.perf_counter()
            got = client.compute(lazy).result()
            print(f"\n{ROWS} rows on two worker processes: {time.perf_counter() - start:.2f} s")
    pd.testing.assert_frame_equal(got, want, check_exact=True)


def test_threaded_scheduler_and_options(rocks):
    part = rocks.head(20_000)
    ddf = dd.from_pandas(part, npartitions=4)
    got = velmora.dask.calculate(ddf, setting="volcanic", add_water=True).compute(scheduler="threads")
    pd.testing.assert_frame_equal(got, velmora.calculate(part, setting="volcanic", add_water=True))


def test_bad_input_raises_before_computing(rocks):
    ddf = dd.from_pandas(rocks.head(100), npartitions=2)
    with pytest.raises(ValueError, match="unknown option"):
        velmora.dask.calculate(ddf, add_waters=True)
    with pytest.raises(ValueError, match="no analysis column"):
        velmora.dask.calculate(ddf[["name"]])
    with pytest.raises(TypeError):
        velmora.dask.calculate(rocks)


def _owner(a: np.ndarray) -> np.ndarray:
    # The array whose memory a view shows.
    while isinstance(a.base, np.ndarray):
        a = a.base
    return a


def test_partition_holds_its_own_rows_only(rocks):
    # A partition of a frame is a view of the whole; its result is built for its own rows and keeps nothing of
    # the input's memory.
    part = rocks.head(30_000)
    pieces = velmora.dask.calculate(dd.from_pandas(part, npartitions=3)).to_delayed()
    got = pieces[1].compute(scheduler="sync")
    rows = len(got)
    assert 0 < rows < len(part)
    for block in got._mgr.blocks:
        values = block.values
        for a in (values._data, values._mask) if hasattr(values, "_mask") else (values,):
            owner = _owner(np.asarray(a))
            assert owner.shape[-1] == rows, (block, owner.shape)
            assert not any(np.shares_memory(owner, part[c].to_numpy()) for c in part.columns)
