"""A book's download as a learner meets it: the real window under Xvfb, its package screen, a
click on Download, the demo server sending the demo course's first package at full speed,
until the window shows the installed panel (counted with the app's frame trace). In turn with
it, the peer: curl of the same package and bsdtar extracting it. Prints both means and the
frames the window adds to the peer (goal: at most two).
  bench/download-window.sh [BUILD_FOLDER]   (default build/release; makes the demo content)"""

import pathlib
import subprocess
import tempfile
import time

from windowbench import (FRAME_US, Display, Window, arguments, component, mean, now_us,
                         places, report, stop, wait_for)

root, build = arguments(demo_content=True)

app, demo = build / "src/brisklet", root / "demo"
server = build / "tools/brisklet-demo-server/brisklet-demo-server"
rounds = 5
package = "Canvas/PackageScreen/PackageList/Viewport/Packages/Package0"
download = "Canvas/PackageScreen/DownLoad/Check/Download"
course = "AR_schoool_preview_v1a"

with tempfile.TemporaryDirectory() as work, Display() as display:
    work = pathlib.Path(work)
    serving = subprocess.Popen(
        [server, "serve", "--host", "127.0.0.1", "--port", "0", "--accounts",
         demo / "accounts.json", "--global-dir", demo / "content/global", "--china-dir",
         demo / "content/china"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        base = serving.stdout.readline().split()[-1]
        flags = ["--platform-server", base, "--global-server", base + "/arapp/", "--china-server",
                 base + "/Velderpak/", "--asset-root", str(demo / "assets"), "--app-data-root",
                 str(work / "app")]
        at, objects = places(app, course, ["frames 3", f"tap {package}", "frames 3"],
                             [package, download], flags)
        ctrl = component(objects, "DownLoadCtrl")
        url = ctrl["ServerLink"] + ctrl["LessonFileName"][0] + ".zip"
        folder, listed = ctrl["LessonFolder"][0], ctrl["MyFileList"]["data"]

        def installed(data):
            return all((data / folder / f["name"]).is_file() and
                       (data / folder / f["name"]).stat().st_size == f["size"] for f in listed)

        # From the frame that takes the tap on Download (the press is held first, so that only
        # the release changes the picture) to the one that shows the installed panel.
        def in_the_window(i):
            data = work / f"window-{i}"
            window = Window(display, app, [*flags, "--data-root", str(data), "--start-scene",
                                           course], work)
            try:
                window.find()
                window.click(at[package])
                time.sleep(0.7)  # the dialog reads the package's file list
                window.press(at[download])
                time.sleep(0.3)
                released = now_us()
                window.release()
                if not wait_for(lambda: installed(data), 30):
                    raise RuntimeError("the package was not installed")
                time.sleep(0.5)  # the frame of the installed panel, and still ones after it
                painted = [f for f in window.frames() if f.began >= released and f.painted]
            finally:
                window.close()
            return painted[-1].drawn - painted[0].began

        def curl_and_bsdtar(i):
            out = work / f"peer-{i}"
            out.mkdir()
            start = now_us()
            subprocess.run(["curl", "-s", "-f", "-o", work / f"peer-{i}.zip", url], check=True)
            subprocess.run(["bsdtar", "-xf", work / f"peer-{i}.zip", "-C", out], check=True)
            return now_us() - start

        in_the_window(0), curl_and_bsdtar(0)  # warm caches, not counted
        ours, peer = [], []
        for i in range(1, rounds + 1):
            ours.append(in_the_window(i))
            peer.append(curl_and_bsdtar(i))
    finally:
        stop(serving)

added = (mean(ours) - mean(peer)) / FRAME_US
print(f"download and install in the window: {mean(ours) / 1000:.1f} ms from the tap to the "
      f"installed panel; curl + bsdtar {mean(peer) / 1000:.1f} ms; the window adds "
      f"{added:.2f} frames; ratio {mean(ours) / mean(peer):.2f} ({rounds} rounds each)")
report("download in the window, added to curl + bsdtar", added, "frames", 2)
