#!/usr/bin/python3
"""The browser version in Debian's headless Chromium, served from 127.0.0.1.

  browser_test.py SITE_FOLDER NATIVE_GAME

Runs, each in a fresh browser profile: an autoplayed level 1 that must end as the native
`--headless --autoplay --level 1` run of the same seed does (outcome, gems, height, girth); a frame of
that run that must look as the native `--offscreen` run's; a first load that shows a drawn frame and
logs no console error; level 1 played to a win by touch, after which a reload must find level 2
saved; a win whose page closes the moment it is saved, still there when the page opens again; a
second visit with the network gone (the service worker's
files); and a browser without IndexedDB, which gets a notice and a game that still runs. Prints
"N passed, N failed" last.
"""

import base64
import functools
import http.server
import json
import os
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

SEED = 7
REPORT_FILE = "/tmp/run-report.json"
PREFS_FILE = "/saves/prefs.json"
# The phone-sized viewport the game is laid out for.
WIDTH, HEIGHT = 540, 960
# Generous bounds for a slow machine; a good run takes a fraction of each.
LOAD_SECONDS = 60
RUN_SECONDS = 150


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}

    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_browser(profile):
    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless", f"--window-size={WIDTH},{HEIGHT}", f"--user-data-dir={profile}",
                 # WebGL 2 on a machine without a GPU: ANGLE over SwiftShader.
                 "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--no-first-run", "--disable-quic", "--autoplay-policy=no-user-gesture-required",
                 "--disable-background-timer-throttling", "--disable-renderer-backgrounding"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        # Chromium's sandbox refuses to start as root.
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    # A phone: the viewport exactly the game's size, with touch.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    return driver


def wait_for(driver, script, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.25)
    raise AssertionError(f"gave up after {seconds} s waiting for {what}")


def open_game(driver, address):
    """Loads the page and waits until the game's main has run."""
    driver.get(address)
    wait_for(driver, "return typeof Module !== 'undefined' && Module.calledRun === true", LOAD_SECONDS,
             "the game to start")


def wait_for_report(driver):
    """The autoplayed run's report (JSON text), once the result screen has written it."""
    return wait_for(driver, f"try {{ return FS.readFile('{REPORT_FILE}', {{encoding: 'utf8'}}); }} "
                    "catch (e) { return null; }", RUN_SECONDS, "the autoplayed run's report")


def read_file(driver, path):
    return driver.execute_script(
        "try { return FS.readFile(arguments[0], {encoding: 'utf8'}); } catch (e) { return null; }", path)


def saved_level(driver):
    text = read_file(driver, PREFS_FILE)
    if not text:
        return None
    user = json.loads(json.loads(text)["values"]["user.dat"]["string"])
    return user.get("level")


def console_errors(driver):
    return [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]


def decode_png(png):
    """An 8-bit RGB(A) PNG (what Chromium's screenshots and the game's are) as (width, height,
    channels, rows of bytes)."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "the picture is not a PNG"
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), f"unexpected PNG format (depth {depth}, colour {colour})"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def distinct_colours(png):
    """Colours in a sample of a PNG's pixels."""
    width, height, channels, rows = decode_png(png)
    return {rows[y][x * channels:x * channels + 3] for y in range(0, height, 7) for x in range(0, width, 7)}


def touch(driver, kind, x=None, y=None):
    points = [] if kind == "touchEnd" else [{"x": x, "y": y}]
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


def native_report(game):
    with tempfile.TemporaryDirectory() as folder:
        report = os.path.join(folder, "report.json")
        subprocess.run([game, "--headless", "--autoplay", "--level", "1", "--seed", str(SEED), "--report", report,
                        "--data-dir", os.path.join(folder, "data")], check=True, capture_output=True,
                       env={**os.environ, "SDL_AUDIODRIVER": "dummy"})
        with open(report) as f:
            return json.load(f)


def test_autoplay_matches_native(base, game, profile):
    expected = native_report(game)
    driver = start_browser(profile)
    try:
        driver.get(f"{base}/?level=1&seed={SEED}&autoplay=1")
        got = json.loads(wait_for_report(driver))
        for key in ["outcome", "gems", "tall", "weight"]:
            assert got[key] == expected[key], f"{key}: the browser's run gave {got[key]!r}, the native run {expected[key]!r}"
    finally:
        driver.quit()


# A moment of level 1 both versions draw: the autoplayed character a few seconds down the road, gates
# and gems in view.
COMPARED_FRAME = 200
# How far the browser's frame may stray from the desktop's: the mean over every channel of every
# pixel, and the share of pixels with a channel more than PIXEL_STEP apart. Both draw the same scene
# with the same shaders; what differs is the rasteriser (Mesa's llvmpipe, Chromium's SwiftShader), so
# a few edge pixels land apart. Measured: 0.07 and 0.06 % for this frame, while the desktop's next
# frame (1/60 s on) is already 0.51 and 0.9 % away, and five frames on 2.0 and 3.3 %; a missing
# object, a wrong colour, a shifted camera or the wrong size is further still.
MEAN_DIFFERENCE = 0.3
PIXEL_STEP = 16
STRAY_SHARE = 0.003


def frame_difference(first, second):
    """(mean absolute difference per channel, share of pixels with a channel more than PIXEL_STEP
    apart) of two PNGs of one size."""
    w1, h1, c1, rows1 = decode_png(first)
    w2, h2, c2, rows2 = decode_png(second)
    assert (w1, h1) == (w2, h2), f"the pictures differ in size: {w1}x{h1} and {w2}x{h2}"
    total = stray = 0
    for row1, row2 in zip(rows1, rows2):
        for x in range(w1):
            a, b = row1[x * c1:x * c1 + 3], row2[x * c2:x * c2 + 3]
            d = [abs(a[i] - b[i]) for i in range(3)]
            total += sum(d)
            stray += max(d) > PIXEL_STEP
    return total / (w1 * h1 * 3), stray / (w1 * h1)


def native_frame(game, frame):
    with tempfile.TemporaryDirectory() as folder:
        shot = os.path.join(folder, "frame.png")
        subprocess.run([game, "--offscreen", "--autoplay", "--level", "1", "--seed", str(SEED), "--frames", str(frame),
                        "--screenshot", shot, "--data-dir", os.path.join(folder, "data")], check=True,
                       capture_output=True, env={**os.environ, "SDL_AUDIODRIVER": "dummy"})
        with open(shot, "rb") as f:
            return f.read()


def test_level_1_looks_as_on_the_desktop(base, game, profile):
    expected = native_frame(game, COMPARED_FRAME)
    driver = start_browser(profile)
    try:
        driver.get(f"{base}/?level=1&seed={SEED}&autoplay=1&frames={COMPARED_FRAME}&screenshot=1")
        encoded = wait_for(driver, "try { var b = FS.readFile('/tmp/screenshot.png'), s = ''; "
                           "for (var i = 0; i < b.length; i += 8192) s += String.fromCharCode.apply(null, b.subarray(i, i + 8192)); "
                           "return btoa(s); } catch (e) { return null; }", RUN_SECONDS, "the browser's frame")
    finally:
        driver.quit()
    mean, share = frame_difference(base64.b64decode(encoded), expected)
    assert mean <= MEAN_DIFFERENCE and share <= STRAY_SHARE, \
        f"frame {COMPARED_FRAME} of level 1 differs from the desktop's: mean difference {mean:.2f} (at most " \
        f"{MEAN_DIFFERENCE}), {share:.2%} of pixels more than {PIXEL_STEP} apart (at most {STRAY_SHARE:.1%})"
    print(f"      frame {COMPARED_FRAME}: mean difference {mean:.2f}, {share:.2%} of pixels more than {PIXEL_STEP} apart")


def test_first_load_draws_without_errors(base, profile):
    driver = start_browser(profile)
    try:
        open_game(driver, base + "/")
        # A few frames in: the level and its screen are up.
        time.sleep(3)
        colours = distinct_colours(driver.get_screenshot_as_png())
        assert len(colours) > 20, f"the first frames look blank ({len(colours)} colours in the screenshot)"
        errors = console_errors(driver)
        assert not errors, "console errors on load:\n  " + "\n  ".join(errors)
    finally:
        driver.quit()


def test_touch_win_is_saved_across_a_reload(base, profile):
    driver = start_browser(profile)
    try:
        open_game(driver, base + "/")
        time.sleep(1)
        # Level 1 is won by holding the finger in the middle until the finish.
        touch(driver, "touchStart", WIDTH // 2, HEIGHT // 2)
        deadline = time.monotonic() + RUN_SECONDS
        while time.monotonic() < deadline and saved_level(driver) != 2:
            time.sleep(0.5)
        touch(driver, "touchEnd")
        assert saved_level(driver) == 2, f"after holding through level 1 the saved level is {saved_level(driver)}"
        # The save reaches IndexedDB a moment after the file is written.
        time.sleep(2)
        open_game(driver, base + "/")
        assert saved_level(driver) == 2, f"after a reload the saved level is {saved_level(driver)}"
    finally:
        driver.quit()


def test_a_win_just_before_closing_is_saved(base, profile):
    driver = start_browser(profile)
    try:
        # The page goes the moment the won level reaches the saves folder, from the frame that wrote
        # it, and opens again at once: the copy to IndexedDB that the save began finishes in a
        # callback the closed page never runs, so only what the page kept as it went can bring it back.
        leave = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            addEventListener("load", function () {
              var after = Module.postMainLoop;
              Module.postMainLoop = function () {
                after();
                var text = null;
                try { text = FS.readFile("%s", {encoding: "utf8"}); } catch (e) {}
                if (text && JSON.parse(JSON.parse(text).values["user.dat"].string).level === 2) {
                  Module.postMainLoop = after;
                  location.replace("about:blank");
                }
              };
            });""" % PREFS_FILE})
        driver.get(f"{base}/?level=1&seed={SEED}&autoplay=1")
        wait_for(driver, "return location.href === 'about:blank'", RUN_SECONDS, "the win to be written")
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": leave["identifier"]})
        open_game(driver, base + "/")
        assert saved_level(driver) == 2, f"the page closed as level 2 was saved; after a reload the level is {saved_level(driver)}"
    finally:
        driver.quit()


def test_second_visit_plays_offline(base, profile):
    driver = start_browser(profile)
    try:
        open_game(driver, base + "/")
        # The service worker has stored the game's files once it is active.
        wait_for(driver, "return navigator.serviceWorker.controller !== null", LOAD_SECONDS, "the service worker")
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.emulateNetworkConditions",
                               {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        open_game(driver, base + "/?level=2")
        # Served by the worker, not by a browser cache that happened to keep the files.
        assert driver.execute_script("return navigator.serviceWorker.controller !== null"), \
            "the offline page is not the service worker's"
    finally:
        driver.quit()


def test_a_browser_without_storage_says_so_and_plays_on(base, profile):
    driver = start_browser(profile)
    try:
        # As a browser that offers no IndexedDB (some private modes).
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": "Object.defineProperty(window, 'indexedDB', {value: undefined});"})
        open_game(driver, base + "/")
        notice = driver.execute_script("var n = document.getElementById('notice'); return n.hidden ? '' : n.textContent")
        assert "cannot be saved" in notice, f"the notice reads {notice!r}"
        time.sleep(2)
        assert driver.execute_script("return frameStats.durations.length") > 10, "the game does not run on"
    finally:
        driver.quit()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    site, game = sys.argv[1], os.path.abspath(sys.argv[2])
    server = serve(site)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    tests = [("autoplayed level 1 ends as the native run does", lambda p: test_autoplay_matches_native(base, game, p)),
             ("level 1's frame looks as the desktop's", lambda p: test_level_1_looks_as_on_the_desktop(base, game, p)),
             ("the first load draws a frame and logs no console error", lambda p: test_first_load_draws_without_errors(base, p)),
             ("level 1 won by touch is level 2 after a reload", lambda p: test_touch_win_is_saved_across_a_reload(base, p)),
             ("a win just before the page closes is saved", lambda p: test_a_win_just_before_closing_is_saved(base, p)),
             ("a second visit plays with the network gone", lambda p: test_second_visit_plays_offline(base, p)),
             ("without storage the page says so and plays on",
              lambda p: test_a_browser_without_storage_says_so_and_plays_on(base, p))]
    passed = failed = 0
    for name, run in tests:
        started = time.monotonic()
        with tempfile.TemporaryDirectory() as profile:
            try:
                run(profile)
                passed += 1
                print(f"ok    {name} ({time.monotonic() - started:.1f} s)", flush=True)
            except Exception as error:  # a failure of one run must not hide the others
                failed += 1
                print(f"FAIL  {name} ({time.monotonic() - started:.1f} s): {error}", flush=True)
    server.shutdown()
    print(f"{passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
