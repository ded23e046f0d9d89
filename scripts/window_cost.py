#!/usr/bin/env python3
"""What the window costs under a virtual X server (Xvfb), as `make bench`
prints it: mazewalk turning on the spot (every frame a new picture) in a
960x720 window at the default pace, CPU of the program and of the X server
together per presented frame and as a share of one core, from
/proc/PID/stat over a steady stretch of the run; the same with the screen
standing still; and the unpaced frame rate in a window against a headless
run of the same key script, measured in the same run.

Usage: window_cost.py BUILD_DIR [RUNS]"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK   # utime + stime


def free_display():
    for n in range(140, 400):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    raise SystemExit("no free X display number")


def start_xvfb():
    n = free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{n}"):
            break
        time.sleep(0.05)
    time.sleep(0.3)
    return xvfb, f":{n}"


def steady_cpu(build, env, keys, warm, span):
    """CPU seconds of the program and of the X server over `span` seconds,
    after `warm` seconds of the run."""
    prog = subprocess.Popen([os.path.join(build, "bin", "mazewalk")], cwd=os.path.join(build, "data"),
                            env=dict(env, MAZEWALK_KEYS=keys), stdout=subprocess.DEVNULL)
    time.sleep(warm)
    p0, x0, t0 = cpu_seconds(prog.pid), cpu_seconds(env["XVFB_PID"]), time.monotonic()
    time.sleep(span)
    p1, x1, t1 = cpu_seconds(prog.pid), cpu_seconds(env["XVFB_PID"]), time.monotonic()
    prog.wait()
    steady_cpu.parts.append((p1 - p0, x1 - x0))
    return (p1 - p0) + (x1 - x0), t1 - t0


steady_cpu.parts = []


def timed_run(build, env, keys):
    start = time.monotonic()
    subprocess.run([os.path.join(build, "bin", "mazewalk")], cwd=os.path.join(build, "data"),
                   env=dict(env, MAZEWALK_KEYS=keys), stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - start


def spread(values, fmt):
    return "/".join(fmt % v for v in (min(values), statistics.median(values), max(values)))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    if shutil.which("Xvfb") is None:
        print("window cost: Xvfb is not installed; skipped")
        return
    with open(os.path.join(build, "bin", "mazewalk"), "rb") as f:
        linked = b"SDL_CreateWindow" in f.read()
    if not linked and not os.path.exists(os.path.join(build, "lib", "mazewalk", "mazewalk-window.so")):
        print("window cost: this build has no window display; skipped")
        return
    work = tempfile.mkdtemp(prefix="window_cost_")
    fps = 35
    frames = fps * 6
    turning = os.path.join(work, "turning.keys")
    with open(turning, "w") as f:
        f.write(f"0 4D\n{frames} CD 01 81\n")          # Right held: a new picture every frame
    still = os.path.join(work, "still.keys")
    with open(still, "w") as f:
        f.write(f"{frames} 01 81\n")                    # nothing pressed: one picture throughout
    unpaced_frames = 20000
    fast = os.path.join(work, "fast.keys")
    with open(fast, "w") as f:
        f.write(f"0 4D\n{unpaced_frames} CD 01 81\n")

    xvfb, display = start_xvfb()
    try:
        base = {k: v for k, v in os.environ.items() if not k.startswith("MAZEWALK_")}
        window = dict(base, DISPLAY=display, MAZEWALK_VIDEO="window", XVFB_PID=str(xvfb.pid))
        window.pop("WAYLAND_DISPLAY", None)
        headless = dict(base, MAZEWALK_VIDEO="headless")
        per_frame, share, program_share, still_share, ratio, window_fps, headless_fps = [], [], [], [], [], [], []
        for _ in range(runs):
            cpu, span = steady_cpu(build, window, turning, 1.5, 3.0)
            per_frame.append(cpu / (span * fps) * 1e3)
            program_share.append(steady_cpu.parts[-1][0] / span * 100)
            share.append(cpu / span * 100)
            cpu, span = steady_cpu(build, window, still, 1.5, 3.0)
            still_share.append(cpu / span * 100)
            w = timed_run(build, dict(window, MAZEWALK_FPS="0"), fast)
            h = timed_run(build, headless, fast)
            window_fps.append(unpaced_frames / w)
            headless_fps.append(unpaced_frames / h)
            ratio.append(h / w)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    print(f"window under Xvfb, 960x720, {fps} f/s, program + X server (min/median/max of {runs} runs):")
    print(f"  turning (every frame new): {spread(per_frame, '%.3f')} ms CPU per presented frame, "
          f"{spread(share, '%.1f')}% of a core ({spread(program_share, '%.1f')}% the program's)")
    print(f"  standing still:            {spread(still_share, '%.1f')}% of a core")
    print(f"  unpaced: window {spread(window_fps, '%.0f')} f/s, headless {spread(headless_fps, '%.0f')} f/s, "
          f"window/headless {spread(ratio, '%.2f')}")


if __name__ == "__main__":
    main()
