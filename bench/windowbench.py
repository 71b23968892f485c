"""The brisklet window under a virtual display, for the benchmarks that measure it as a learner
meets it: Xvfb on a display it picks itself, the app started with a frame trace
(src/platform/render/FrameTrace.h), clicks on the objects a headless dump places, and the trace
read back. Every time is on the monotonic clock, in microseconds, as the trace writes them."""

import json
import os
import pathlib
import select
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

FRAME_US = 1e6 / 30  # one frame at the app's target rate
SCREEN = (1080, 1920)  # the phone's screen, in the app's points


def arguments(demo_content=False):
    """The repository and the build folder (the first argument, build/release by default), with
    the app checked and, when asked, the demo content made (scripts/make-demo-content)."""
    root = pathlib.Path(__file__).resolve().parent.parent
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else root / "build/release").resolve()
    if not (build / "src/brisklet").is_file():
        sys.exit(f"{pathlib.Path(sys.argv[0]).name}: no {build}/src/brisklet (build the release "
                 "preset first)")
    if demo_content:
        subprocess.run([root / "scripts/make-demo-content", build], check=True,
                       stdout=subprocess.DEVNULL)
    return root, build


def now_us():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000


def stop(process, timeout=10):
    """Ends a process this benchmark started: asked first, then made."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def mean(values):
    return sum(values) / len(values)


def quantile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def report(name, figure, unit, goal):
    """The line scripts/run-bench puts in its table (bench/BenchReport.h prints the same)."""
    met = "met" if figure <= goal else "not met"
    print(f"BENCH {name} | {figure:.2f} {unit} | <= {goal:.2f} {unit} | {met}", flush=True)


@dataclass
class Frame:
    number: int
    began: int
    drawn: int
    cpu: int
    painted: bool
    shown: bool


def read_trace(path):
    frames = []
    try:
        lines = pathlib.Path(path).read_text().splitlines()
    except FileNotFoundError:
        return frames
    for line in lines:
        words = line.split()
        if len(words) == 7 and words[0] == "FRAME":
            n, began, drawn, cpu, painted, shown = (int(w) for w in words[1:])
            frames.append(Frame(n, began, drawn, cpu, painted == 1, shown == 1))
    return frames


def wait_for(condition, timeout, step=0.02):
    """Polls until condition() gives something true, at most `timeout` seconds; its last value."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        time.sleep(step)


class Display:
    """Xvfb for the length of a `with` block."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n") and select.select([read_end], [], [], 10)[0]:
            byte = os.read(read_end, 1)
            if not byte:
                break
            number += byte
        os.close(read_end)
        if not number.strip():
            stop(self.process)
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        return self

    def __exit__(self, *_):
        stop(self.process)

    def xdotool(self, *words):
        return subprocess.run(["xdotool", *words], env={**os.environ, "DISPLAY": self.name},
                              check=True, capture_output=True, text=True).stdout



class Window:
    """The app in its window, started now with a frame trace; closed by close()."""

    def __init__(self, display, app, args, work):
        self.display = display
        self.trace = pathlib.Path(work) / f"frames-{now_us()}.txt"
        env = {**os.environ, "DISPLAY": display.name, "SDL_AUDIODRIVER": "dummy",
               "XDG_STATE_HOME": str(pathlib.Path(work) / "state")}
        self.started = now_us()
        self.process = subprocess.Popen([app, *args, "--frame-trace", str(self.trace)], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.id = None

    def frames(self):
        return read_trace(self.trace)

    def first_shown(self, timeout=30):
        """The first frame put in the window, once there is one."""
        shown = wait_for(lambda: [f for f in self.frames() if f.shown], timeout)
        if not shown:
            raise RuntimeError("the window showed no frame")
        return shown[0]

    def find(self, timeout=30):
        """Waits for the window to be mapped and to show a frame; its id and size."""
        self.id = self.display.xdotool("search", "--sync", "--onlyvisible", "--name",
                                       "Brisklet AR").split()[0]
        self.first_shown(timeout)
        geometry = dict(line.split("=") for line in
                        self.display.xdotool("getwindowgeometry", "--shell", self.id).split())
        self.size = (int(geometry["WIDTH"]), int(geometry["HEIGHT"]))
        return self.id

    def point(self, at):
        """Window coordinates of a screen point given from the top left."""
        return [str(int(at[0] * self.size[0] / SCREEN[0])),
                str(int(at[1] * self.size[1] / SCREEN[1]))]

    def click(self, at):
        self.display.xdotool("mousemove", "--window", self.id, *self.point(at), "click", "1")

    def press(self, at):
        self.display.xdotool("mousemove", "--window", self.id, *self.point(at), "mousedown", "1")

    def release(self):
        self.display.xdotool("mouseup", "1")

    def screenshot(self, path):
        subprocess.run(["import", "-window", self.id, str(path)], check=True,
                       env={**os.environ, "DISPLAY": self.display.name})

    def close(self):
        stop(self.process)


def places(app, scene, steps, paths, args):
    """Where a headless run of `scene` puts the objects at `paths` after `steps` (script lines):
    their pivots as screen points from the top left, and the dump's objects by path."""
    with tempfile.TemporaryDirectory() as work:
        script = pathlib.Path(work) / "places.txt"
        dump = pathlib.Path(work) / "dump.json"
        script.write_text("\n".join([*steps, f"dump {dump}", ""]))
        subprocess.run([app, "--headless", "--script", str(script), "--start-scene", scene,
                        "--log-file", "", "--data-root", str(pathlib.Path(work) / "data"), *args],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        objects = {o["path"]: o for o in json.loads(dump.read_text())["objects"]}
    at = {}
    for path in paths:
        x, y, _ = objects[path]["position"]
        at[path] = (x, SCREEN[1] - y)
    return at, objects


def component(objects, type_name):
    """The fields of the first component of that type in a dump's objects."""
    for o in objects.values():
        for c in o.get("components", []):
            if c["type"] == type_name:
                return c.get("fields", {})
    raise KeyError(type_name)
