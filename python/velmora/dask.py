"""Velmora over a dask DataFrame: the calculation of `velmora.calculate`, partition by partition.

A data set larger than memory is read, calculated and written a partition at a time, on the threaded scheduler
of one machine or on a distributed cluster, with the same code::

    import dask.dataframe as dd
    import velmora.dask
    rocks = dd.read_csv("analyses-*.csv")
    velmora.dask.calculate(rocks, setting="volcanic").to_csv("values-*.csv")
"""

from __future__ import annotations

import warnings

import velmora


def calculate(ddf, **options):
    """A lazy dask DataFrame of the values record of every row of `ddf`, with the partitions and divisions of
    `ddf`. Options as for `velmora.calculate`; `jobs` (threads per partition) defaults to 1 here, since dask
    already runs partitions side by side. A bad option or a frame without input columns raises ValueError at
    once, before anything is computed.
    """
    import dask.dataframe as dd

    if not isinstance(ddf, dd.DataFrame):
        raise TypeError(f"ddf must be a dask DataFrame, not {type(ddf).__name__}")
    options = dict(options)
    options.setdefault("jobs", 1)
    velmora.check_options(options)
    # The empty frame the calculation gives for the empty frame of `ddf`: the result's columns and dtypes. The
    # reader's choices on the columns are said here, once, not again for every partition.
    meta = velmora.calculate(ddf._meta, **options)
    return ddf.map_partitions(_calculate_partition, meta=meta, **options)


def _calculate_partition(frame, **options):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", velmora.DataSetNote)
        return velmora.calculate(frame, **options)
