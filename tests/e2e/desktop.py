# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop for the end-to-end tests: an X server (Xvfb), a window
manager (openbox) and a D-Bus session bus, on which the accessibility bus is
started on demand. Everything started here runs in a process group of its own
and is ended by stop(); the children also end if this process dies."""

import ctypes
import os
import signal
import subprocess
import tempfile
import time

_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # Runs in the child between fork and exec: its own process group, so
    # that stop() can end it with whatever it started, and SIGTERM when the
    # test process goes, however it goes.
    os.setpgrp()
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def _log_file(path):
    return open(path, "ab") if path else subprocess.DEVNULL


def _spawn(argv, env, log, **options):
    out = _log_file(log)
    try:
        return subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, preexec_fn=_die_with_parent,
                                **options)
    finally:
        if out is not subprocess.DEVNULL:
            out.close()


def start_process(argv, env=None, log=None):
    """Starts a program in its own process group; its output goes to log."""
    return _spawn(argv, env, log)


def end_process(process, grace=5.0):
    """Ends a process and its group: SIGTERM, then SIGKILL after grace."""
    if process is None:
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=wait)
            break
        except subprocess.TimeoutExpired:
            continue
    # Whatever else the group holds goes too, and is gone before this returns.
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            return
        time.sleep(0.05)


class Desktop:
    # The frame opens at three quarters of the screen: 1608 x 1005 here, the
    # size of frame in which tiling three windows side by side went wrong.
    def __init__(self, width=2144, height=1340):
        self.size = (width, height)
        self.folder = tempfile.mkdtemp(prefix="quarrix-e2e-")
        self.env = None
        self._processes = []

    def start(self):
        try:
            self._start_x_server()
            self._start_session_bus()
            self._start_accessibility_bus()
            self._start_window_manager()
        except BaseException:
            self.stop()
            raise
        return self

    def _start_x_server(self):
        read_end, write_end = os.pipe()
        xvfb = _spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                       "%dx%dx24" % self.size, "-nolisten", "tcp", "-noreset"],
                      None, os.path.join(self.folder, "xvfb.log"), pass_fds=(write_end,))
        self._processes.append(xvfb)
        os.close(write_end)
        display = self._read_line(read_end, 20, "Xvfb did not report its display")
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE",
                     "SESSION_MANAGER", "AT_SPI_BUS_ADDRESS"):
            self.env.pop(name, None)
        self.env.update({
            "DISPLAY": ":" + display,
            "XDG_RUNTIME_DIR": self._folder("runtime", 0o700),
            "XDG_CONFIG_HOME": self._folder("config"),
            "XDG_CACHE_HOME": self._folder("cache"),
            "HOME": self._folder("home"),
            "NO_AT_BRIDGE": "0",
        })

    def _start_session_bus(self):
        read_end, write_end = os.pipe()
        bus = _spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                      "--print-address=%d" % write_end],
                     self.env, os.path.join(self.folder, "dbus.log"), pass_fds=(write_end,))
        self._processes.append(bus)
        os.close(write_end)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._read_line(
            read_end, 20, "dbus-daemon did not report its address")

    def _start_accessibility_bus(self):
        # Qt joins the accessibility bus only once it is there; it does not
        # start it. Asking the session bus for its address starts it.
        subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--reply-timeout=20000",
             "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=self.env, check=True, capture_output=True, timeout=30)

    def _start_window_manager(self):
        self._processes.append(start_process(
            ["openbox", "--sm-disable"], env=self.env,
            log=os.path.join(self.folder, "openbox.log")))
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                   env=self.env, capture_output=True, text=True)
            if "window id" in probe.stdout:
                return
            time.sleep(0.1)
        raise RuntimeError("openbox did not start")

    def stop(self):
        # The window manager and the bus first, the X server last; the bus's
        # process group holds what it started (the accessibility bus).
        for process in reversed(self._processes):
            end_process(process)
        self._processes.clear()

    def _folder(self, name, mode=0o755):
        path = os.path.join(self.folder, name)
        os.makedirs(path, mode=mode, exist_ok=True)
        os.chmod(path, mode)
        return path

    @staticmethod
    def _read_line(fd, timeout, failure):
        deadline = time.monotonic() + timeout
        text = b""
        os.set_blocking(fd, False)
        try:
            while time.monotonic() < deadline and not text.endswith(b"\n"):
                try:
                    chunk = os.read(fd, 256)
                except BlockingIOError:
                    time.sleep(0.05)
                    continue
                if not chunk:
                    break
                text += chunk
        finally:
            os.close(fd)
        if not text.strip():
            raise RuntimeError(failure)
        return text.decode().strip()
