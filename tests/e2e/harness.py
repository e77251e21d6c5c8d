"""Drives the real tradvale program against the sandbox backend, the way a
person does: through what the screen shows and what a screen reader can
reach.

Each session gets its own sandbox (from its seed, on a free port, with a
temporary data folder), an X server with a window manager, the accessibility
bus inside the private D-Bus session this script runs in (the tests are
started by dbus-run-session), an unlocked keyring, and a private HOME. Every
process is started in its own process group and killed in a finally block,
so nothing is left running.
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.request

SOURCE_DIR = os.environ.get("TRADVALE_SOURCE_DIR") or os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
APP = os.environ.get("TRADVALE_APP", "")
NODE = os.environ.get("TRADVALE_NODE") or shutil.which("node") or "node"
# The sanitizer build starts slowly and the splash alone takes 2.5 s.
SLOW = float(os.environ.get("TRADVALE_E2E_TIMEOUT", "90"))
# What takes a moment on an idle machine (a click, a key, a window that
# settles) can take many seconds while other paths run beside this one.
QUICK = float(os.environ.get("TRADVALE_E2E_QUICK_TIMEOUT", "60"))
# How long one question to the program over the accessibility bus may take.
# The library's own limit (0.8 s once a program has run for 15 s) is shorter
# than a busy sanitizer build sometimes needs to answer: a late answer became
# an error, and the program's nodes, or the whole program, went missing from
# the tree for that look.
ACCESSIBILITY_CALL_TIMEOUT_MS = 30000


class E2EFailure(AssertionError):
    pass


_accessibility_bus = None
_registry = None
_runtime_dir = None


def _kill_group(proc, grace=5.0):
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait(timeout=grace)


# TRADVALE_E2E_TRACE=1 prints how long each wait took and how many looks
# it needed, to find where a slow path spends its time.
TRACE = os.environ.get("TRADVALE_E2E_TRACE") == "1"


def wait_until(what, predicate, timeout=SLOW, interval=0.25):
    """Polls until predicate gives a true value, which is returned."""
    started = time.monotonic()
    deadline = started + timeout
    last_error = None
    looks = 0
    while time.monotonic() < deadline:
        try:
            looks += 1
            value = predicate()
            if value:
                if TRACE:
                    print(f"[trace] {time.monotonic() - started:6.2f} s, {looks} looks: {what}", file=sys.stderr,
                          flush=True)
                return value
        except Exception as err:  # the tree changes under our feet while pages switch
            last_error = err
        time.sleep(interval)
    detail = f" (last error: {last_error})" if last_error else ""
    raise E2EFailure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")


def _wait_for_bus_name(name, bus=None):
    """Waits until a service this script started owns its name on the session
    bus (or the bus at that address). Asked without activating it: an
    activated copy would be the bus's child, outside the process groups this
    script stops."""
    which = f"--bus={bus}" if bus else "--session"
    wait_until(f"{name} on the session bus", lambda: "true" in subprocess.run(
        ["dbus-send", which, "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
         "org.freedesktop.DBus.NameHasOwner", f"string:{name}"], capture_output=True, text=True).stdout,
        timeout=QUICK)


class Sandbox:
    def __init__(self, folder, access_ttl=None):
        self.folder = folder
        self.data_dir = os.path.join(folder, "sandbox-data")
        self.stdout_path = os.path.join(folder, "sandbox.out")
        self.access_ttl = access_ttl
        self._spawn(reset=True)

    def _spawn(self, reset):
        args = [NODE, os.path.join(SOURCE_DIR, "sandbox", "src", "main.js"),
                "--port", "0", "--data-dir", self.data_dir]
        if reset:
            args.append("--reset")
        if self.access_ttl:
            args += ["--access-ttl", str(self.access_ttl)]
        self._out = open(self.stdout_path, "a")
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=self._out, text=True,
                                     start_new_session=True)
        try:
            first = self.proc.stdout.readline()
            if not first:
                raise E2EFailure("the sandbox did not start: " + open(self.stdout_path).read())
        except BaseException:
            # Not yet the session's: nothing else would stop it.
            _kill_group(self.proc)
            raise
        self.port = json.loads(first)["port"]
        self.origin = f"http://127.0.0.1:{self.port}"
        # The rest of its output goes to the file, read on failure.
        self._pump = subprocess.Popen(["cat"], stdin=self.proc.stdout, stdout=self._out, start_new_session=True)
        self.proc.stdout.close()

    def call(self, method, path, body=None, token=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.origin + path, data=data, method=method)
        if data is not None:
            request.add_header("Content-Type", "application/json")
        if token:
            request.add_header("Authorization", "Bearer " + token)
        try:
            with urllib.request.urlopen(request, timeout=10) as reply:
                return reply.status, json.loads(reply.read() or b"null")
        except urllib.error.HTTPError as err:
            return err.code, json.loads(err.read() or b"null")

    def login(self, email, password):
        status, reply = self.call("POST", "/api/auth/login", {"email": email, "password": password})
        if status != 200 or reply.get("status") != "success":
            raise E2EFailure(f"sign-in of {email} through the sandbox failed: {status} {reply}")
        return reply

    def requests(self):
        return self.call("GET", "/__sandbox/requests")[1]["data"]

    def page_events(self, what):
        """What the sandbox's own web pages reported: "painted" (a first
        frame on screen) or "pressed" (a pointer went down on one)."""
        return [e for e in self.call("GET", "/__sandbox/page-events")[1]["data"] if e.get("what") == what]

    def request_log_text(self):
        path = os.path.join(self.data_dir, "requests.log")
        return open(path).read() if os.path.exists(path) else "(no request log)"

    def environment(self):
        """The app's settings pointing every outside address at the sandbox."""
        o = self.origin
        return {
            "TRADVALE_API_URL": o + "/api",
            "TRADVALE_SOCKET_URL": o,
            "TRADVALE_TILE_URL": o + "/tiles/{z}/{x}/{y}.png",
            "TRADVALE_AVATAR_URL": o + "/avatars",
            "TRADVALE_PLACEHOLDER_IMAGE_URL": o + "/placeholder",
            "TRADVALE_WEB_URL": o,
            "TRADVALE_STOREFRONT_URL": o,
            "TRADVALE_QR_URL": o,
            "TRADVALE_SHARE_URL": o,
        }

    def stop(self):
        _kill_group(self.proc)
        _kill_group(self._pump)
        self._out.close()

    def restart(self):
        """Stops the sandbox and starts it again on the same data folder,
        without going back to the seed: what it stored must survive. It comes
        back on a new port; a program launched afterwards is told so."""
        self.stop()
        self._spawn(reset=False)


class Session:
    """One run's world: sandbox, display, accessibility bus, keyring, HOME."""

    def __init__(self, name, access_ttl=None, renderer="software"):
        """`renderer` "software" draws the window with Qt Quick's own
        rasteriser; "default" lets the program choose as on a desktop
        (OpenGL, which on this display is Mesa's emulation on the processor,
        a quarter dearer in processor time for the same path)."""
        if not APP or not os.access(APP, os.X_OK):
            raise E2EFailure(f"no tradvale program at {APP!r} (TRADVALE_APP)")
        if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
            raise E2EFailure("run under dbus-run-session: the accessibility bus needs a private session bus")
        self.name = name
        self._own_folders(tempfile.mkdtemp(prefix=f"tradvale-e2e-{name}-"))
        self.screenshot = os.path.join(self.root, "failure.png")
        self.sandbox = None
        self.access_ttl = access_ttl
        self.renderer = renderer
        self.others = []

    def _own_folders(self, root):
        """A private HOME with its XDG folders, and the program's log."""
        self.root = root
        self.home = os.path.join(self.root, "home")
        self.env = dict(os.environ)
        for key, sub in (("HOME", ""), ("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                         ("XDG_CACHE_HOME", ".cache"), ("XDG_RUNTIME_DIR", "runtime")):
            path = os.path.join(self.home, sub) if sub else self.home
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.env[key] = path
        self.procs = []
        self.app = None
        self.app_log = os.path.join(self.root, "app.log")
        self.launches = 0

    # --- the world ----------------------------------------------------------

    def _start(self, args, **kwargs):
        proc = subprocess.Popen(args, env=self.env, start_new_session=True,
                                stdout=kwargs.pop("stdout", subprocess.DEVNULL),
                                stderr=kwargs.pop("stderr", subprocess.DEVNULL), **kwargs)
        self.procs.append(proc)
        return proc

    def __enter__(self):
        try:
            self.sandbox = Sandbox(self.root, self.access_ttl)
            self._start_display()
            self._start_accessibility()
            self._start_keyring()
        except BaseException:
            self.close()
            raise
        return self

    def _start_display(self):
        read_fd, write_fd = os.pipe()
        self._start(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                    pass_fds=(write_fd,))
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise E2EFailure("Xvfb did not start")
        self.display = ":" + number
        self.env["DISPLAY"] = self.display
        os.environ["DISPLAY"] = self.display
        self._start(["openbox"])
        wait_until("the window manager", lambda: subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True, text=True
        ).stdout.count("window id") > 0, timeout=QUICK)

    def _start_accessibility(self):
        # One accessibility bus for the whole script: pyatspi keeps its
        # connection to the first bus it met for the life of the process. It
        # and the registry are kept off the X display (the programs find the
        # bus through the session bus): a script's later sessions have other
        # displays, and the first one's end must not take them down.
        global _accessibility_bus
        global _registry
        global _runtime_dir
        detached = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        # The launcher puts the bus's socket at a fixed place in the runtime
        # folder ($XDG_RUNTIME_DIR/at-spi/bus). Scripts running side by side
        # shared that folder, so each new bus took the place of the one
        # before it: a program then joined another script's bus and never
        # showed in its own tree. Each script's bus has a folder of its own.
        if _runtime_dir is None:
            _runtime_dir = tempfile.mkdtemp(prefix="tradvale-e2e-a11y-")
        detached["XDG_RUNTIME_DIR"] = _runtime_dir
        if _accessibility_bus is None or _accessibility_bus.poll() is not None:
            _accessibility_bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                                  env=detached, start_new_session=True, stdout=subprocess.DEVNULL,
                                                  stderr=subprocess.DEVNULL)
        _wait_for_bus_name("org.a11y.Bus")
        # The registry, which every program joins as it starts, runs before
        # any program does. Started on demand by a program's first call, it
        # had to start up while the program waited for its answer, and a
        # program that gave up waiting never showed in the tree.
        if _registry is None or _registry.poll() is not None:
            address = _accessibility_bus_address()
            _registry = subprocess.Popen(["/usr/libexec/at-spi2-registryd"], start_new_session=True,
                                         env=dict(detached, AT_SPI_BUS_ADDRESS=address),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _wait_for_bus_name("org.a11y.atspi.Registry", address)
        _atspi_timeouts()

    def _start_keyring(self):
        # The program's tokens go to this keyring, as on a desktop.
        keyring = self._start(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                              stdin=subprocess.PIPE)
        keyring.stdin.write(b"e2e-keyring")
        keyring.stdin.close()
        _wait_for_bus_name("org.freedesktop.secrets", self.env.get("DBUS_SESSION_BUS_ADDRESS"))

    def another_program(self, name):
        """A second copy of the program in this world, for another person:
        see OtherProgram. It is stopped with the session."""
        other = OtherProgram(self, name)
        self.others.append(other)
        return other

    def close(self):
        for other in reversed(self.others):
            other.close()
        self.stop_app()
        for proc in reversed(self.procs):
            _kill_group(proc)
        self.procs.clear()
        if self.sandbox:
            self.sandbox.stop()

    def __exit__(self, kind, value, tb):
        try:
            # Stopped from outside, the session only stops what it started.
            if kind is not None and issubclass(kind, Exception):
                self.report_failure(value, tb)
        finally:
            self.close()
            # A failure's files stay for a look; a pass leaves nothing behind.
            if kind is None:
                shutil.rmtree(self.root, ignore_errors=True)
        return False

    def report_failure(self, value, tb):
        try:
            subprocess.run(["import", "-window", "root", self.screenshot], env=self.env, timeout=QUICK,
                           capture_output=True)
        except Exception:
            self.screenshot = "(no screenshot)"
        out = sys.stderr
        out.write(f"\n===== {self.name} failed: {value}\n")
        out.write("".join(traceback.format_tb(tb)))
        self._report_program(out, "")
        for other in self.others:
            other._report_program(out, f"{other.name}: ")
        out.write("\n----- sandbox request log\n")
        out.write(self.sandbox.request_log_text() if self.sandbox else "(no sandbox)\n")
        out.write(f"\n----- sandbox output ({self.sandbox.stdout_path if self.sandbox else '-'})\n")
        if self.sandbox and os.path.exists(self.sandbox.stdout_path):
            out.write(open(self.sandbox.stdout_path, errors="replace").read())
        out.write(f"\n----- screenshot: {self.screenshot}\n")
        out.write(f"----- files kept in {self.root}\n")
        out.flush()

    def _report_program(self, out, heading):
        out.write(f"\n----- {heading}accessibility tree now\n")
        try:
            out.write(self.dump_tree() + "\n")
        except Exception as err:
            out.write(f"(tree unavailable: {err})\n")
        out.write(f"\n----- {heading}app log ({self.app_log})\n")
        out.write(open(self.app_log, errors="replace").read() if os.path.exists(self.app_log) else "(none)\n")

    # --- the program --------------------------------------------------------

    def launch(self):
        self.stop_app()
        env = dict(self.env)
        env.update(self.sandbox.environment())
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QTWEBENGINE_DISABLE_SANDBOX": "1",
            # Chromium inside the web engine deletes some objects through a
            # base of another size, which AddressSanitizer reports as a type
            # mismatch when a web page closes; the engine's code is not ours.
            "ASAN_OPTIONS": "detect_leaks=0:detect_stack_use_after_return=0:new_delete_type_mismatch=0",
            "UBSAN_OPTIONS": "print_stacktrace=1",
        })
        if self.renderer == "software":
            env["QT_QUICK_BACKEND"] = "software"
        else:
            env.pop("QT_QUICK_BACKEND", None)
        self.launches += 1
        log = open(self.app_log, "a")
        log.write(f"===== launch {self.launches}\n")
        log.flush()
        self.app = subprocess.Popen([APP], env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        log.close()
        return self.app

    def record_opened_urls(self):
        """Stands in for the desktop's URL handler: the program launched
        after this call hands every address it opens to a recorder instead
        of a browser. Returns a function giving the addresses so far."""
        folder = os.path.join(self.root, "bin")
        os.makedirs(folder, exist_ok=True)
        record = os.path.join(self.root, "opened-urls.txt")
        handler = os.path.join(folder, "xdg-open")
        with open(handler, "w") as script:
            script.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{record}"\n')
        os.chmod(handler, 0o755)
        self.env["PATH"] = folder + os.pathsep + self.env.get("PATH", "")

        def opened():
            if not os.path.exists(record):
                return []
            with open(record) as lines:
                return [line.strip() for line in lines if line.strip()]

        return opened

    def stop_app(self):
        if self.app is not None:
            _kill_group(self.app, grace=15)
            self.app = None

    def quit_app(self):
        """Closes the window as a person would, and waits for the program to end."""
        notes = []
        for _ in range(3):
            # Alt+F4 goes through the window manager, which asks the window
            # to close (WM_DELETE_WINDOW) just as its close button does.
            windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid)],
                                     env=self.env, timeout=QUICK, capture_output=True, text=True).stdout.split()
            if windows:
                for step in (["windowactivate", "--sync", windows[0]], ["key", "--clearmodifiers", "alt+F4"]):
                    done = subprocess.run(["xdotool", *step], env=self.env, timeout=QUICK, capture_output=True, text=True)
                    if done.returncode != 0:
                        notes.append(f"xdotool {step[0]}: {done.stderr.strip() or done.returncode}")
            else:
                notes.append("no visible window")
            try:
                self.app.wait(timeout=QUICK)
                break
            except subprocess.TimeoutExpired:
                notes.append(f"still running {QUICK:.0f} s after Alt+F4")
        else:
            raise E2EFailure("the program did not end after its window was closed: " + "; ".join(notes))
        code = self.app.returncode
        self.app = None
        return code

    # --- the accessibility tree ---------------------------------------------

    def _application(self):
        import pyatspi
        desktop = pyatspi.Registry.getDesktop(0)
        found = self._application_among(desktop)
        if found is None:
            # The library keeps the list of programs and updates it from the
            # registry's announcements; one handled out of order (a program
            # ending as the next one starts) leaves a program out of that
            # list for good, although it is registered. Asked afresh, the
            # registry names it.
            desktop.clear_cache()
            found = self._application_among(desktop)
        return found

    def _application_among(self, desktop):
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == "Tradvale":
                try:
                    if app.get_process_id() != self.app.pid:
                        continue
                except Exception:
                    pass
                return app
        return None

    def _registered_programs(self):
        """What the registry itself lists, asked over the bus without the
        library's cache: for a failure's report."""
        address = _accessibility_bus_address()
        reply = subprocess.run(["dbus-send", f"--bus={address}", "--print-reply", "--dest=org.a11y.atspi.Registry",
                                "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible.GetChildren"],
                               capture_output=True, text=True, timeout=QUICK)
        names = [line.split('"')[1] for line in reply.stdout.splitlines() if line.strip().startswith('string ":')]
        programs = []
        for name in names:
            pid = subprocess.run(["dbus-send", f"--bus={address}", "--print-reply", "--dest=org.freedesktop.DBus",
                                  "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                                  f"string:{name}"], capture_output=True, text=True, timeout=QUICK).stdout.split()
            programs.append(f"{name} (process {pid[-1] if pid else '?'})")
        return programs or [reply.stderr.strip() or "none"]

    def _walk(self, node, depth=0, limit=60, showing_only=False):
        """The node and everything under it. With showing_only, a subtree
        whose top is hidden is left out (below the application itself): in a
        Qt Quick window a hidden item's children are hidden too, and the
        pages under the current one make up most of the tree."""
        if node is None or depth > limit:
            return
        if showing_only and depth > 0 and not self._showing(node):
            return
        yield node, depth
        try:
            count = node.childCount
        except Exception:
            return
        for index in range(count):
            try:
                child = node.getChildAtIndex(index)
            except Exception:
                continue
            yield from self._walk(child, depth + 1, limit, showing_only)

    @staticmethod
    def _extents(node):
        import pyatspi
        return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)

    def _on_screen(self, node, frame):
        """Showing, and its middle inside the window: a swipe view keeps
        its neighbouring pages "showing" just outside the visible area."""
        if not self._showing(node):
            return False
        try:
            x, y, w, h = self._extents(node)
        except Exception:
            return False
        if frame is None:
            return True
        fx, fy, fw, fh = frame
        cx, cy = x + w // 2, y + h // 2
        return fx <= cx < fx + fw and fy <= cy < fy + fh

    def _frame_extents(self, app):
        try:
            for index in range(app.childCount):
                child = app.getChildAtIndex(index)
                if child is not None and child.getRoleName() == "frame":
                    return self._extents(child)
        except Exception:
            pass
        return None

    @staticmethod
    def _showing(node):
        import pyatspi
        try:
            states = node.getState()
            return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)
        except Exception:
            return False

    def find_all(self, role=None, name=None):
        """Nodes on screen with the given role name (as AT-SPI spells it,
        e.g. "push button", "label"; or a tuple of them) and accessible name."""
        if self.app is None or self.app.poll() is not None:
            raise E2EFailure(f"the program is not running (exit code {self.app.returncode if self.app else '-'})")
        app = self._application()
        if app is None:
            return []
        frame = self._frame_extents(app)
        roles = (role,) if isinstance(role, str) or role is None else tuple(role)
        found = []
        for node, _ in self._walk(app, showing_only=True):
            try:
                if role is not None and node.getRoleName() not in roles:
                    continue
                if name is not None and node.name != name:
                    continue
            except Exception:
                continue
            if self._on_screen(node, frame):
                found.append(node)
        return found

    def wait_still(self, timeout=QUICK):
        """Waits until nothing on screen moves between three looks in a row:
        layouts follow a new window size over the next frames."""
        seen = []

        def still():
            try:
                seen.append(tuple((n.getRoleName(), n.name, tuple(self._extents(n))) for n in self.find_all()))
            except Exception:
                seen.append(None)
            return len(seen) >= 3 and seen[-1] is not None and seen[-1] == seen[-2] == seen[-3]

        wait_until("the window to stop moving", still, timeout, interval=0.2)

    def wait_for(self, role, name, timeout=SLOW):
        return wait_until(f'a showing {role} "{name}"', lambda: (self.find_all(role, name) or [None])[0], timeout)

    def wait_gone(self, role, name, timeout=SLOW):
        wait_until(f'{role} "{name}" to leave the screen', lambda: not self.find_all(role, name), timeout)

    def shows(self, role, name):
        return bool(self.find_all(role, name))

    # What tells the two homes apart on screen, in one place for every path.
    BUSINESS_HOME = ("push button", "Back to Marketplace")
    MARKETPLACE_HOME = ("text", "What are you looking for?")

    def wait_for_business_home(self, timeout=SLOW):
        return self.wait_for(*self.BUSINESS_HOME, timeout=timeout)

    def wait_for_marketplace_home(self, timeout=SLOW):
        return self.wait_for(*self.MARKETPLACE_HOME, timeout=timeout)

    def shows_business_home(self):
        return self.shows(*self.BUSINESS_HOME)

    def shows_marketplace_home(self):
        return self.shows(*self.MARKETPLACE_HOME)

    def click(self, node):
        """A real mouse click at the middle of the control, once it has
        stopped moving: the window is resized and centred as the splash ends,
        and pages slide in. A control made anew meanwhile (its list reloaded,
        as a search does when the location arrives) is found again by its
        role and name, as a person would look for it again."""
        role, name = node.getRoleName(), node.name
        current = [node]
        seen = []

        def settled():
            try:
                seen.append(tuple(self._extents(current[0])))
            except Exception:
                again = self.find_all(role, name)
                if not again:
                    raise
                current[0] = again[0]
                seen.clear()
                return False
            return len(seen) >= 3 and seen[-1] == seen[-2] == seen[-3]

        wait_until(f'"{node.name}" to stop moving', settled, timeout=QUICK, interval=0.2)
        x, y, width, height = seen[-1]
        if width <= 0 or height <= 0:
            raise E2EFailure(f'"{node.name}" has no extents to click')
        self._to_front()
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2),
                        "click", "1"], env=self.env, check=True, timeout=QUICK)

    def _shares_display(self):
        return bool(self.others)

    def _to_front(self):
        """With two programs on the display their windows overlap: the
        pointer and the keys must reach this one's."""
        if not self._shares_display():
            return
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid)],
                                 env=self.env, timeout=QUICK, capture_output=True, text=True).stdout.split()
        if not windows:
            raise E2EFailure(f"{self.name}: the program has no visible window")
        active = subprocess.run(["xdotool", "getactivewindow"], env=self.env, timeout=QUICK, capture_output=True,
                                text=True).stdout.strip()
        if active not in windows:
            subprocess.run(["xdotool", "windowactivate", "--sync", windows[-1]], env=self.env, check=True, timeout=QUICK)
            # The window manager raises it as it activates it: the pointer
            # reaches it once it is at the top of the stack.
            wait_until(f"{self.name}'s window on top", lambda: self._on_top(windows[-1]), timeout=QUICK, interval=0.1)

    def _on_top(self, window):
        stacking = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=self.env, timeout=QUICK,
                                  capture_output=True, text=True).stdout
        ids = [int(word.strip(","), 16) for word in stacking.split("#", 1)[-1].split() if word.strip(",")]
        return bool(ids) and ids[-1] == int(window)

    # --- keyboard alone, and the accessibility action ------------------------

    def press(self, node):
        """Presses the control through its accessibility action, as a screen
        reader or a switch does: no pointer and no keys."""
        action = node.queryAction()
        names = [action.getName(index).lower() for index in range(action.nActions)]
        for wanted in ("press", "click", "toggle"):
            if wanted in names:
                if not action.doAction(names.index(wanted)):
                    raise E2EFailure(f'"{node.name}" refused its {wanted} action')
                return
        raise E2EFailure(f'"{node.name}" offers no press action (only {names})')

    def keys(self, *keys, delay=40):
        """Keys pressed at the focused control (xdotool names: "Tab",
        "shift+Tab", "Return", "Escape", "Down")."""
        self._to_front()
        subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", str(delay), *keys], env=self.env,
                       check=True, timeout=60)

    def type_keys(self, text):
        """Text typed at the focused control, key by key."""
        self._to_front()
        subprocess.run(["xdotool", "type", "--delay", "30", text], env=self.env, check=True, timeout=60)

    def tab_to(self, node, limit=60, backwards=False):
        """Tab (or Shift+Tab) until the control holds the keyboard focus."""
        for _ in range(limit):
            if self._focused(node):
                return node
            self.keys("shift+Tab" if backwards else "Tab")
            time.sleep(0.1)
        wait_until(f'"{node.name}" to take the focus by Tab', lambda: self._focused(node), timeout=5)
        return node

    def press_on_web_page(self, tabs, loads=1):
        """Presses a button of one of the sandbox's web pages (the payment
        pages) from the keyboard, since a web view's content is not in the
        accessibility tree: once the page of the `loads`-th load has painted,
        a click on its empty margin gives the document the focus, and `tabs`
        presses of Tab reach the button."""
        wait_until("the web page's first paint", lambda: len(self.sandbox.page_events("painted")) >= loads, timeout=60)
        pressed = len(self.sandbox.page_events("pressed"))
        x, y, width, height = self._frame_extents(self._application())
        self._to_front()
        clicks = []

        def taken():
            # A page still sliding in takes no click: the click is made again
            # until the page reports one.
            if len(self.sandbox.page_events("pressed")) > pressed:
                return True
            if not clicks or time.monotonic() - clicks[-1] > 1.5:
                clicks.append(time.monotonic())
                subprocess.run(["xdotool", "mousemove", "--sync", str(x + 12), str(y + height - 12), "click", "1"],
                               env=self.env, check=True, timeout=QUICK)
            return False

        wait_until("the web page to take the click", taken, timeout=QUICK, interval=0.2)
        subprocess.run(["xdotool", "key", "--delay", "200", *(["Tab"] * tabs), "Return"], env=self.env, check=True,
                       timeout=QUICK)

    def scroll_to(self, role, name, within, timeout=SLOW):
        """Turns the mouse wheel over `within` (a control inside the scrolling
        page) until the wanted control comes into the window."""
        x, y, width, height = self._extents(within)
        self._to_front()
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2)],
                       env=self.env, check=True, timeout=QUICK)

        def shown_or_scroll():
            found = self.find_all(role, name)
            if not found:
                subprocess.run(["xdotool", "click", "5"], env=self.env, check=True, timeout=QUICK)
            return (found or [None])[0]

        return wait_until(f'{role} "{name}" to scroll into view', shown_or_scroll, timeout, interval=0.4)

    def type_into(self, node, text, hidden=False):
        """Clicks into a text field and types over what it holds, key by key,
        as a person would: the program hears each edit. A hidden (password)
        field shows only as many bullets as it holds characters."""
        self.click(node)
        wait_until(f'"{node.name}" to take the focus', lambda: self._focused(node), timeout=QUICK)
        for step in (["key", "--clearmodifiers", "ctrl+a"], ["key", "--clearmodifiers", "BackSpace"],
                     ["type", "--delay", "30", text]):
            subprocess.run(["xdotool", *step], env=self.env, check=True, timeout=60)
        wait_until(f'"{node.name}" to hold what was typed', lambda: len(self.text_of(node)) == len(text)
                   if hidden else self.text_of(node) == text, timeout=QUICK)

    @staticmethod
    def _focused(node):
        import pyatspi
        return node.getState().contains(pyatspi.STATE_FOCUSED)

    @staticmethod
    def text_of(node):
        text = node.queryText()
        return text.getText(0, text.characterCount)

    def dump_tree(self):
        app = self._application() if self.app else None
        if app is None:
            try:
                registered = ", ".join(self._registered_programs())
            except Exception as err:
                registered = f"unknown: {err}"
            return (f"(the program, process {self.app.pid if self.app else '-'}, is not in the accessibility tree;"
                    f" the registry lists: {registered})")
        # A hidden subtree is one line: the pages under the current one would
        # fill the report before the page on screen is reached.
        lines = []
        for node, depth in self._walk(app, showing_only=True):
            try:
                lines.append(f"{'  ' * depth}{node.getRoleName()} \"{node.name}\"")
                for index in range(node.childCount):
                    child = node.getChildAtIndex(index)
                    if child is not None and not self._showing(child):
                        lines.append(f"{'  ' * (depth + 1)}{child.getRoleName()} \"{child.name}\" (hidden,"
                                     f" {child.childCount} under it)")
            except Exception:
                lines.append(f"{'  ' * depth}(gone)")
        return "\n".join(lines[:400])

    # --- stored state -------------------------------------------------------

    def preferences_path(self):
        return os.path.join(self.env["XDG_CONFIG_HOME"], "Tradvale", "preferences.ini")

    def read_preferences(self):
        path = self.preferences_path()
        values = {}
        if os.path.exists(path):
            for line in open(path):
                if "=" in line and not line.startswith("["):
                    key, value = line.rstrip("\n").split("=", 1)
                    values[key.strip()] = value.strip()
        return values

    def store_onboarding_done(self):
        """A guest who has been through onboarding before."""
        path = self.preferences_path()
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as ini:
            ini.write("[General]\nonboardingCompleted=true\n")

    def store_signed_in_session(self, reply, onboarding_done=True):
        """Stores a session as the program's sign-in leaves it, in the
        preferences from which the program's session store takes tokens into
        the keyring at its next start."""
        import base64
        payload = reply["access_token"].split(".")[1]
        claims = json.loads(base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4)))
        copies = {"sub": "userId", "business_name": "businessName", "role": "userRole", "user_name": "userName",
                  "user_email": "userEmail", "first_name": "userFirstName", "last_name": "userLastName",
                  "phone": "userPhone", "phone_country_code": "userPhoneCountryCode", "business_id": "businessId"}
        values = {"auth": reply["access_token"], "refreshToken": reply["refresh_token"]}
        for claim, key in copies.items():
            if isinstance(claims.get(claim), str):
                values[key] = claims[claim]
        if reply.get("default_currency"):
            values["userCurrency"] = reply["default_currency"]
        if onboarding_done:
            values["onboardingCompleted"] = "true"
        path = self.preferences_path()
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as ini:
            ini.write("[General]\n")
            for key, value in values.items():
                # Every value here is plain ASCII without INI metacharacters
                # but blanks, which QSettings reads back inside quotes.
                ini.write(f'{key}="{value}"\n' if " " in value else f"{key}={value}\n")


class OtherProgram(Session):
    """A second copy of the program in a session's world, as another person
    at another computer: the session's display and sandbox, but its own HOME
    and XDG folders and its own session bus with its own unlocked keyring.
    The program keeps its tokens under one fixed service name, so two copies
    sharing a keyring would overwrite each other's. Its bus also carries a
    stand-in for the accessibility bus's launcher that hands out the address
    of the session's accessibility bus: Qt 6.4 asks the session bus for it
    (an address it finds by itself while starting up, from the environment
    or the X root window, it never announces), so this script sees both
    windows and tells them apart by process id. It drives its program with
    the same calls as a Session."""

    def __init__(self, session, name):
        self.name = name
        self._own_folders(os.path.join(session.root, name))
        self.screenshot = session.screenshot
        self.sandbox = session.sandbox
        self.access_ttl = session.access_ttl
        self.renderer = session.renderer
        self.others = []
        self.display = session.display
        self.env["DISPLAY"] = session.display
        try:
            self._start_bus()
            self._start(["/usr/bin/python3", "-c", _A11Y_BUS_STAND_IN, self.env["DBUS_SESSION_BUS_ADDRESS"],
                         _accessibility_bus_address()])
            _wait_for_bus_name("org.a11y.Bus", self.env["DBUS_SESSION_BUS_ADDRESS"])
            self._start_keyring()
        except BaseException:
            self.close()
            raise

    def _start_bus(self):
        read_fd, write_fd = os.pipe()
        self._start(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_fd}"],
                    pass_fds=(write_fd,))
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            address = pipe.readline().strip()
        if not address:
            raise E2EFailure(f"{self.name}: the private session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _shares_display(self):
        return True

    def close(self):
        self.stop_app()
        for proc in reversed(self.procs):
            _kill_group(proc)
        self.procs.clear()

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        self.close()
        return False


# Answers on a session bus (argv[1]) as the accessibility bus's launcher
# does, with the address of an accessibility bus that runs elsewhere (argv[2]).
_A11Y_BUS_STAND_IN = """
import sys
from gi.repository import Gio, GLib

bus, address = sys.argv[1], sys.argv[2]
node = Gio.DBusNodeInfo.new_for_xml(
    '<node><interface name="org.a11y.Bus"><method name="GetAddress"><arg type="s" direction="out"/></method></interface>'
    '<interface name="org.a11y.Status"><property name="IsEnabled" type="b" access="read"/>'
    '<property name="ScreenReaderEnabled" type="b" access="read"/></interface></node>')
connection = Gio.DBusConnection.new_for_address_sync(
    bus, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
for interface in node.interfaces:
    connection.register_object(
        "/org/a11y/bus", interface,
        lambda _c, _s, _p, _i, _m, _a, invocation: invocation.return_value(GLib.Variant("(s)", (address,))),
        lambda _c, _s, _p, _i, _n: GLib.Variant("b", True), None)
Gio.bus_own_name_on_connection(connection, "org.a11y.Bus", Gio.BusNameOwnerFlags.NONE, None, None)
GLib.MainLoop().run()
"""


def _atspi_timeouts():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    Atspi.set_timeout(ACCESSIBILITY_CALL_TIMEOUT_MS, -1)


def _accessibility_bus_address():
    """The address of the accessibility bus this script's session bus runs."""
    reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                            "org.a11y.Bus.GetAddress"], capture_output=True, text=True, timeout=QUICK)
    for line in reply.stdout.splitlines():
        line = line.strip()
        if line.startswith('string "'):
            return line[len('string "'):-1]
    raise E2EFailure(f"no accessibility bus address: {reply.stderr.strip() or reply.stdout.strip()}")


def run(tests):
    """Runs the given test functions in order; exit status 0 when all pass."""
    failed = 0
    # Stopped from outside (a deadline), the sessions still stop what they
    # started: their finally blocks run on the way out.
    signal.signal(signal.SIGTERM, lambda number, _frame: sys.exit(128 + number))
    try:
        for test in tests:
            started = time.monotonic()
            try:
                test()
                print(f"PASS {test.__name__} ({time.monotonic() - started:.1f} s)", flush=True)
            except Exception as err:
                failed += 1
                print(f"FAIL {test.__name__}: {err}", flush=True)
    finally:
        _kill_group(_registry)
        _kill_group(_accessibility_bus)
        if _runtime_dir:
            shutil.rmtree(_runtime_dir, ignore_errors=True)
    sys.exit(1 if failed else 0)
