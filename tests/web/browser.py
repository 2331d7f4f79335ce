"""A headless Chromium driven over the DevTools protocol, and the page served to it.

Chromium is found on PATH (or in $CHROMIUM); it starts with a new empty profile and none
of its own network traffic, and without its sandbox only when run as root (it refuses to
start as root with it). The page's folder is served on 127.0.0.1 on a free port.
"""
import functools
import http.server
import json
import os
import queue
import re
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

CHROMIUM_FLAGS = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--mute-audio", "--autoplay-policy=no-user-gesture-required",
]


def find_chromium():
    """The Chromium to drive: $CHROMIUM, else chromium on PATH; None when there is none."""
    named = os.environ.get("CHROMIUM")
    if named:
        return named if os.access(named, os.X_OK) else None
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, format, *args):
        pass


class Site:
    """The page's folder served on 127.0.0.1 (a free port) from a thread of this process."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=folder)
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def close(self):
        self._server.shutdown()
        self._server.server_close()


class Browser:
    """One headless Chromium with one page, spoken to over the DevTools protocol."""

    def __init__(self, executable, width=1024, height=768):
        self._profile = tempfile.mkdtemp(prefix="tilko-chromium-")
        flags = list(CHROMIUM_FLAGS)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        flags += ["--user-data-dir=" + self._profile, "--remote-debugging-port=0",
                  "--window-size=%d,%d" % (width, height), "about:blank"]
        self._proc = subprocess.Popen([executable] + flags, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        port = self._devtools_port()
        page = None
        deadline = time.monotonic() + 30
        while page is None and time.monotonic() < deadline:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=10) as r:
                pages = [t for t in json.load(r) if t.get("type") == "page"]
            page = pages[0] if pages else None
            if page is None:
                time.sleep(0.1)
        if page is None:
            raise RuntimeError("chromium opened no page")
        self._ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60,
                                               suppress_origin=True)
        self._next_id = 0
        self._events = queue.Queue()
        self._replies = {}
        self._lock = threading.Lock()
        self._reply_ready = threading.Condition(self._lock)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=False)

    def _devtools_port(self):
        deadline = time.monotonic() + 30
        lines = []
        while time.monotonic() < deadline:
            line = self._proc.stderr.readline()
            if not line:
                break
            lines.append(line)
            m = re.search(r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", line)
            if m:
                # Chromium's later messages must not fill the pipe and stall it.
                threading.Thread(target=self._drain, daemon=True).start()
                return int(m.group(1))
        raise RuntimeError("chromium did not start its DevTools server:\n" + "".join(lines[-20:]))

    def _drain(self):
        for _ in self._proc.stderr:
            pass

    def _read(self):
        while True:
            try:
                message = json.loads(self._ws.recv())
            except Exception:
                self._events.put(None)
                with self._lock:
                    self._reply_ready.notify_all()
                return
            if "id" in message:
                with self._lock:
                    self._replies[message["id"]] = message
                    self._reply_ready.notify_all()
            else:
                self._events.put(message)

    def call(self, method, timeout=60, **params):
        """Calls a DevTools method; its result, or RuntimeError with the protocol's error."""
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        self._ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._replies:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(method)
                self._reply_ready.wait(left)
            reply = self._replies.pop(ident)
        if "error" in reply:
            raise RuntimeError("%s: %s" % (method, reply["error"]))
        return reply.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return result.get("result", {}).get("value")

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def console(self, timeout):
        """The next console message as (type, text), or None when `timeout` s pass first."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                event = self._events.get(timeout=left)
            except queue.Empty:
                return None
            if event is None:
                raise RuntimeError("the DevTools connection closed")
            if event.get("method") == "Runtime.consoleAPICalled":
                params = event["params"]
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
                return params.get("type"), text
            if event.get("method") == "Runtime.exceptionThrown":
                details = event["params"]["exceptionDetails"]
                text = details.get("exception", {}).get("description") or details.get("text", "")
                return "exception", text

    def touch(self, kind, points):
        """A real touch event: kind is touchStart, touchMove, touchEnd or touchCancel;
        points are (id, x, y) in CSS pixels, all fingers on the screen after the event."""
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                               for i, x, y in points])

    def close(self):
        try:
            self._ws.close()
        except Exception:
            pass
        self._proc.terminate()
        try:
            self._proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait()
        shutil.rmtree(self._profile, ignore_errors=True)
