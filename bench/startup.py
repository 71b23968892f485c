"""Start to the first frame, as the learner sees it: the window under Xvfb until its first frame
is shown, and headless (a one-line script `frames 1`) until that frame is drawn, both read from
the app's frame trace against the moment the process was started. The peers, in turn with
them: a window of SDL alone showing its first frame (bench-peer-first-window), and /bin/true
started and ended. Prints the means, differences and ratios; the window's figure is what the
app adds to the window of SDL alone. Data folders are fresh under /tmp.
  bench/startup.sh [BUILD_FOLDER]   (default build/release)"""

import os
import pathlib
import subprocess
import tempfile

from windowbench import Display, Window, arguments, mean, now_us, read_trace, report

root, build = arguments()

app = build / "src/brisklet"
peer_window = build / "bench/bench-peer-first-window"
headless_runs, window_runs = 30, 10

with tempfile.TemporaryDirectory() as work:
    work = pathlib.Path(work)
    script = work / "first-frame.txt"
    script.write_text("frames 1\n")
    # The log file on, as a learner has it.
    env = {**os.environ, "XDG_STATE_HOME": str(work / "state")}

    def headless(i):
        trace = work / f"headless-{i}.txt"
        start = now_us()
        subprocess.run([app, "--headless", "--script", script, "--frame-trace", trace,
                        "--data-root", work / "data"], check=True, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return next(f for f in read_trace(trace) if f.painted).drawn - start

    def true(i):
        start = now_us()
        subprocess.run(["/bin/true"], check=True)
        return now_us() - start

    with Display() as display:
        def in_the_window(i):
            window = Window(display, app, ["--data-root", str(work / f"window-{i}")], work)
            try:
                return window.first_shown().drawn - window.started
            finally:
                window.close()

        def sdl_window(i):
            start = now_us()
            shown = subprocess.run([peer_window], check=True, capture_output=True, text=True,
                                   env={**os.environ, "DISPLAY": display.name}).stdout
            return int(shown) - start

        headless(0), in_the_window(0)  # the first start's own work (folders, preferences)
        pairs = {"headless": [], "true": [], "window": [], "sdl": []}
        for i in range(1, headless_runs + 1):
            pairs["headless"].append(headless(i))
            pairs["true"].append(true(i))
        for i in range(1, window_runs + 1):
            pairs["window"].append(in_the_window(i))
            pairs["sdl"].append(sdl_window(i))

ms = {k: mean(v) / 1000 for k, v in pairs.items()}
print(f"start to the first frame drawn, headless: {ms['headless']:.1f} ms; /bin/true "
      f"{ms['true']:.2f} ms; difference {ms['headless'] - ms['true']:.1f} ms; ratio "
      f"{ms['headless'] / ms['true']:.0f}x ({headless_runs} runs)")
print(f"start to the first frame shown in the window (Xvfb): {ms['window']:.1f} ms; a window of "
      f"SDL alone {ms['sdl']:.1f} ms; difference {ms['window'] - ms['sdl']:.1f} ms; ratio "
      f"{ms['window'] / ms['sdl']:.1f}x ({window_runs} runs)")
report("start to the first frame drawn (headless)", ms["headless"], "ms", 60)
# What the app adds to a window of its own: the same budget as the headless start.
report("start to the first frame shown in the window (Xvfb), over SDL alone",
       ms["window"] - ms["sdl"], "ms", 60)
