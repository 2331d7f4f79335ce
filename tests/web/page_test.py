"""The game in a web page, tested in a real browser: Debian's Chromium, headless, driven
over the DevTools protocol, on the page built into build-web/site/ (scripts/web.sh).

  - the tour (scripts/tour.txt, seed 7) gives the same trace in the page, line for line,
    as the desktop binary headless, and the same screenshots (PSNR);
  - script errors and scripts from outside the page's folder end the run with status 2;
  - the live page shows the title, and takes real touches: two fingers on the scooter ride
    (one holds the ride while the other jumps), and the mouse as one finger.

Usage: page_test.py SITE_DIR NATIVE_BINARY [unittest options]. Skipped, with a message,
only where Chromium is not installed.
"""
import base64
import json
import math
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

SITE = NATIVE = None
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Screenshots of the page against the desktop's: the same software frame, so the same
# pixels are expected; a little slack for a last-bit difference in a turned picture.
MIN_PSNR = 45.0


class Run:
    """What the page wrote to the console during one run."""

    def __init__(self):
        self.trace, self.screenshots, self.errors, self.messages = [], {}, [], []
        self.status = None


def play(page, url, timeout=300, until=None):
    """Loads `url` and reads the console until the run is done (or `until(run)` holds)."""
    run = Run()
    page.navigate(url)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        message = page.console(min(5, deadline - time.monotonic()))
        if message is None:
            continue
        kind, text = message
        if text.startswith("tilkoland: done "):
            run.status = int(text.split()[2])
            return run
        if text.startswith("tilkoland: screenshot "):
            name, _, data = text[len("tilkoland: screenshot "):].partition(" ")
            run.screenshots[name] = base64.b64decode(data)
        elif text.startswith("tilkoland: error "):
            run.errors.append(text[len("tilkoland: error "):])
        elif kind == "log" and text.startswith("{"):
            run.trace.append(text)
        elif kind == "exception":
            raise AssertionError("the page threw: " + text)
        else:
            run.messages.append(text)
        if until and until(run):
            return run
    raise AssertionError("the page did not finish within %d s; last messages: %s" % (timeout, run.messages[-5:]))


def psnr(a, b):
    """PSNR in dB of two PNG files (ImageMagick's compare); inf when they are equal."""
    r = subprocess.run(["compare", "-metric", "PSNR", a, b, "null:"], capture_output=True, text=True)
    if r.returncode not in (0, 1):
        raise AssertionError("compare failed on %s and %s: %s" % (a, b, r.stderr))
    value = r.stderr.strip().split()[0]
    return math.inf if value == "inf" else float(value)


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        chromium = browser.find_chromium()
        if chromium is None:
            raise unittest.SkipTest("Chromium is not installed (Debian: chromium; scripts/setup.sh installs it): "
                                    "the page's browser tests are skipped")
        # The scenario of the scooter ride up to the ride standing open, before its own
        # fingers: the live tests' way in.
        fixtures = os.path.join(SITE, "tests", "web-fixtures")
        os.makedirs(fixtures, exist_ok=True)
        with open(os.path.join(SOURCE, "tests", "runner", "scooter_ride.txt")) as f:
            start = f.read().split("# --- fingers")[0]
        with open(os.path.join(fixtures, "to-ride.txt"), "w") as f:
            f.write(start)
        cls.site = browser.Site(SITE)
        cls.page = browser.Browser(chromium)

    @classmethod
    def tearDownClass(cls):
        cls.page.close()
        cls.site.close()

    def test_the_tour_gives_the_desktops_trace_and_screenshots(self):
        run = play(self.page, self.site.url + "?seed=7&script=scripts/tour.txt")
        self.assertEqual(run.status, 0, run.errors)
        with tempfile.TemporaryDirectory() as out:
            trace = os.path.join(out, "trace.jsonl")
            subprocess.run([NATIVE, "--headless", "--seed", "7", "--script", os.path.join(SOURCE, "scripts/tour.txt"),
                            "--trace", trace, "--screenshots", out], check=True, capture_output=True,
                           env=dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy"))
            with open(trace) as f:
                native = f.read().splitlines()
            differing = [(i + 1, a, b) for i, (a, b) in enumerate(zip(native, run.trace)) if a != b]
            self.assertEqual(differing[:5], [], "trace lines that differ (line, desktop, page)")
            self.assertEqual(len(run.trace), len(native), "trace lengths")
            self.assertGreater(len(native), 100)

            names = sorted(n for n in os.listdir(out) if n.endswith(".png"))
            self.assertEqual(sorted(run.screenshots), names)
            worst = math.inf
            for name in names:
                page_png = os.path.join(out, "page-" + name)
                with open(page_png, "wb") as f:
                    f.write(run.screenshots[name])
                value = psnr(page_png, os.path.join(out, name))
                worst = min(worst, value)
                self.assertGreaterEqual(value, MIN_PSNR, name)
            print("\npage: %d trace lines equal to the desktop's; %d screenshots, lowest PSNR %s dB"
                  % (len(native), len(names), worst), file=sys.stderr)

    def test_a_script_error_ends_the_run_with_status_2(self):
        with open(os.path.join(SITE, "tests", "web-fixtures", "bad.txt"), "w") as f:
            f.write("wait 1\nhop 3 4\n")
        cases = [
            ("tests/web-fixtures/bad.txt", "bad.txt:2"),
            ("../index.html", "not a file of this page's folder"),
            ("//elsewhere.example/x.txt", "not a file of this page's folder"),
            ("scripts/no-such-script.txt", "404"),
        ]
        for script, said in cases:
            with self.subTest(script=script):
                run = play(self.page, self.site.url + "?seed=1&script=" + script, timeout=60)
                self.assertEqual(run.status, 2)
                self.assertTrue(any(said in e for e in run.errors), run.errors)
                self.assertEqual(run.trace, [])

    def test_the_live_page_shows_the_title_and_fills_the_window(self):
        self.page.navigate(self.site.url)
        deadline = time.monotonic() + 60
        first = None
        while first is None and time.monotonic() < deadline:
            first = self.page.evaluate("window.Module && Module.firstFrameAt")
            time.sleep(0.02)
        self.assertIsNotNone(first, "no frame was shown")
        print("\npage: the title's first frame %.0f ms after navigation" % first, file=sys.stderr)
        box = self.page.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                                 " return [r.left, r.top, r.width, r.height, innerWidth, innerHeight]; })()")
        left, top, width, height, inner_w, inner_h = box
        self.assertEqual((left, top, width), (0, 0, inner_w))
        self.assertGreater(height, inner_h - 40)  # all but the bar of the full-screen button
        shot = base64.b64decode(self.page.call("Page.captureScreenshot", format="png")["data"])
        with tempfile.NamedTemporaryFile(suffix=".png") as f:
            f.write(shot)
            f.flush()
            # The title's sky is drawn: not a black page.
            r = subprocess.run(["convert", f.name, "-crop", "1x1+512+20", "-format", "%[fx:mean]", "info:"],
                               capture_output=True, text=True, check=True)
            self.assertGreater(float(r.stdout), 0.2)

    def _ride(self):
        """The live page at the scooter ride (the scenario's start played fast), with the
        canvas's box; the console's trace so far."""
        run = play(self.page, self.site.url + "?seed=7&live=1&script=tests/web-fixtures/to-ride.txt",
                   until=lambda r: any("the script has ended" in m for m in r.messages), timeout=180)
        self.assertIsNone(run.status, run.errors)
        self.assertTrue(any('"name":"BikeRide"' in line for line in run.trace), "the ride did not open")
        return run

    def _point(self, x, y):
        """Window points (GL: origin bottom left) to CSS pixels on the canvas."""
        w, h = self.page.evaluate("[document.getElementById('canvas').clientWidth,"
                                  " document.getElementById('canvas').clientHeight]")
        return x * w / 1024.0, (768.0 - y) * h / 768.0

    def _trace_for(self, seconds, run):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            message = self.page.console(end - time.monotonic())
            if message and message[0] == "log" and message[1].startswith("{"):
                run.trace.append(message[1])
        return [json.loads(line) for line in run.trace]

    def test_two_fingers_ride_and_jump(self):
        run = self._ride()
        opened = len(run.trace)
        ride = self._point(225, 122)
        jump = self._point(783, 122)

        self.page.touch("touchStart", [(1, *ride)])
        events = self._trace_for(1.0, run)
        self.page.touch("touchStart", [(1, *ride), (2, *jump)])
        events = self._trace_for(0.5, run)
        self.page.touch("touchMove", [(2, *jump)])  # the ride's finger lifts, the jump's stays
        lifted_first = len(run.trace)
        events = self._trace_for(0.5, run)
        self.page.touch("touchEnd", [])
        lifted_all = len(run.trace)
        events = self._trace_for(0.5, run)

        after = events[opened:]
        loops = [e for e in after if e["ev"] == "effect" and e["file"] == "scooter_loop.mp3"]
        jumps = [e for e in after if e["ev"] == "effect" and e["file"].startswith("10_sr_jump_")]
        self.assertTrue(loops, "the ride's finger did not start the scooter")
        self.assertEqual(len(jumps), 1, "the second finger did not jump exactly once")
        self.assertLess(loops[0]["frame"], jumps[0]["frame"])
        loop_ids = {e["id"] for e in loops}
        stops = [(i, e) for i, e in enumerate(events) if e["ev"] == "effect_stop" and e["id"] in loop_ids]
        self.assertFalse([e for i, e in stops if i < lifted_all], "the scooter stopped while a finger stayed down")
        self.assertTrue([e for i, e in stops if i >= lifted_all], "lifting the last finger did not stop the scooter")

    def test_the_mouse_is_one_finger(self):
        run = self._ride()
        opened = len(run.trace)
        x, y = self._point(225, 122)
        self.page.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        self.page.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
        self._trace_for(1.0, run)
        pressed = len(run.trace)
        self.page.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)
        events = self._trace_for(0.5, run)
        loops = {e["id"] for e in events[opened:pressed] if e["ev"] == "effect" and e["file"] == "scooter_loop.mp3"}
        self.assertTrue(loops, "pressing the mouse on the ride button did not ride")
        self.assertTrue([e for e in events[pressed:] if e["ev"] == "effect_stop" and e["id"] in loops],
                        "releasing the mouse did not stop the scooter")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    SITE, NATIVE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
