"""The AR view's central moment as a learner has it: the window under Xvfb on one core, the demo
course's first book installed with a 720p video on its first page, the camera a video of that
printed page moving in front of it (the tracker finds and follows it, the video plays over
it), the picture painted only when it changed (every frame here) and the log file on. The
figures are read from the app's frame trace over 10 s: the process's CPU time per frame
(median and 99th percentile) and the wall time of each frame. The peer, in turn with it: the
same window and camera motion with a page of another book in the picture (the tracker
searches each frame, nothing plays); prints the ratio.
  bench/ar-frame-window.sh [BUILD_FOLDER]   (default build/release; makes the demo content)
With BENCH_SHOTS=FOLDER the window's last picture of each run is kept there (page.png,
other.png), to see that the page was followed and its video drawn."""

import json
import os
import pathlib
import subprocess
import tempfile
import time

from windowbench import Display, Window, arguments, places, quantile, report

root, build = arguments(demo_content=True)

app, demo = build / "src/brisklet", root / "demo"
seconds = 10
package = "Canvas/PackageScreen/PackageList/Viewport/Packages/Package0"
open_button = "Canvas/PackageScreen/DownLoad/Finish/Open"
course = "AR_schoool_preview_v1a"
quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "check": True}


def ffmpeg(*words):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", *words],
                   **quiet)


def last_core():
    return max(os.sched_getaffinity(0))


with tempfile.TemporaryDirectory() as work, Display() as display:
    work = pathlib.Path(work)
    # The book as installed, its first page's video made 720p; the packaged file list that the
    # package screen checks it against says so (the other assets are the demo's own).
    assets, data = work / "assets", work / "data"
    assets.mkdir()
    for entry in (demo / "assets").iterdir():
        (assets / entry.name).symlink_to(entry)
    folder = data / "B1"
    folder.mkdir(parents=True)
    subprocess.run(["bsdtar", "-xf", demo / "content/global/B1.zip", "-C", folder], **quiet)
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=20", "-c:v", "libx264",
           "-preset", "veryfast", "-pix_fmt", "yuv420p", folder / "P0101.mp4")
    listed = json.loads((demo / "assets/B1.txt").read_text())
    for f in listed["data"]:
        f["size"] = (folder / f["name"]).stat().st_size
    (assets / "B1.txt").unlink()
    (assets / "B1.txt").write_text(json.dumps(listed))
    # The cameras: the printed page held up and moving a little, and a page of another book (not
    # in the dataset) moving the same way.
    motion = "x='(W-w)/2+60*sin(t*1.3)':y='(H-h)/2+25*sin(t*0.9)'"
    cameras = {"page": work / "page.mp4", "other": work / "other.mp4"}
    pages = {"page": demo / "print/B1/P0101.png", "other": demo / "print/B2/P0201.png"}
    for camera, page in pages.items():
        ffmpeg("-f", "lavfi", "-i", "color=c=0x6b5f4f:size=1280x720:rate=30:duration=20", "-i",
               page, "-filter_complex", f"[1]scale=-1:620[p];[0][p]overlay={motion}", "-c:v",
               "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", cameras[camera])

    flags = ["--asset-root", str(assets), "--app-data-root", str(work / "app"),
             "--platform-server", "http://127.0.0.1:9", "--data-root", str(data)]
    at, _ = places(app, course, ["frames 3", f"tap {package}", "frames 3"],
                   [package, open_button], flags)

    # Per frame of the measured seconds: the process's CPU time since the frame before it, and
    # the frame's own wall time (from its start to its end of drawing).
    def run(camera):
        window = Window(display, "taskset", ["-c", str(last_core()), str(app), *flags,
                                             "--camera", str(camera), "--start-scene", course],
                        work)
        try:
            window.find()
            window.click(at[package])
            time.sleep(0.7)  # the dialog finds the book installed
            window.click(at[open_button])
            time.sleep(3)  # the dataset loads, the page is found, its video starts
            begin = window.frames()[-1].drawn
            time.sleep(seconds)
            window.screenshot(pathlib.Path(os.environ.get("BENCH_SHOTS", work)) /
                              f"{camera.stem}.png")
            frames = [f for f in window.frames() if f.began >= begin]
        finally:
            window.close()
        cpu = [(b.cpu - a.cpu) / 1000 for a, b in zip(frames, frames[1:])]
        wall = [(f.drawn - f.began) / 1000 for f in frames[1:]]
        painted = sum(f.painted for f in frames) / len(frames)
        return cpu, wall, painted

    ar_cpu, ar_wall, ar_painted = run(cameras["page"])
    peer_cpu, _, _ = run(cameras["other"])

median, p99 = quantile(ar_cpu, 0.5), quantile(ar_cpu, 0.99)
print(f"AR frame in the window, one core, {len(ar_cpu)} frames over {seconds} s: CPU median "
      f"{median:.2f} ms, p99 {p99:.2f} ms; wall median {quantile(ar_wall, 0.5):.2f} ms, p99 "
      f"{quantile(ar_wall, 0.99):.2f} ms; {100 * ar_painted:.0f}% painted. With a page of another "
      f"book in the picture: CPU median {quantile(peer_cpu, 0.5):.2f} ms, p99 "
      f"{quantile(peer_cpu, 0.99):.2f} ms ({len(peer_cpu)} frames); ratio "
      f"{median / quantile(peer_cpu, 0.5):.2f}")
report("AR frame median in the window (720p video on a moving page, one core)", median, "ms", 10)
report("AR frame p99 in the window", p99, "ms", 16)
