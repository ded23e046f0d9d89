#!/usr/bin/env python3
"""Prints, from the JSON files of a `make bench` run, one line per figure:
the benchmark, what it measured and the floor (or peer) it was measured
against in the same run, and their ratio."""

import json
import sys


def fmt(v):
    return f"{v:.4g}"


def main():
    print("== summary: each figure against its floor or peer, measured in the same run")
    for path in sys.argv[1:]:
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate":
                continue
            name = b["name"].replace("/manual_time", "").replace("/min_time:1.000", "")
            counters = {k: v for k, v in b.items() if isinstance(v, (int, float)) and k not in (
                "family_index", "per_family_instance_index", "repetitions", "repetition_index",
                "threads", "iterations", "real_time", "cpu_time")}
            floors = {k: v for k, v in counters.items()
                      if k not in ("ratio", "vs_floor", "vs_peer") and ("floor" in k or "peer_ns" in k or "memcpy" in k)}
            ratios = {k: v for k, v in counters.items() if k in ("ratio", "vs_floor", "vs_peer")}
            if not ratios:
                continue
            measured = f"{fmt(b['real_time'])} {b.get('time_unit', 'ns')}"
            parts = [f"{k} {fmt(v)}" for k, v in floors.items()] + [f"{k} {fmt(v)}" for k, v in ratios.items()]
            print(f"  {name}: {measured}; " + ", ".join(parts))


if __name__ == "__main__":
    main()
