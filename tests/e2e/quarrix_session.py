# SPDX-License-Identifier: GPL-3.0-or-later
"""One run of the real quarrix program on the test desktop, driven as a user
drives it: keys through the X server (xdotool), controls found and read
through the accessibility bus by their roles and accessible names."""

import os
import re
import subprocess
import time

import pyatspi
from gi.repository import GLib

from desktop import end_process, start_process

FRAME_TITLE = "Quarrix v1.0 Build 7"


def wait_for(condition, timeout, what):
    """Polls condition until it returns something true; fails naming what."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = condition()
        except Exception:  # the tree changes under our feet while we look
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %ss waiting for %s" % (timeout, what))
        time.sleep(0.1)


class EventWatch:
    """Gathers the accessibility events of the given types from its creation
    on: where the focus goes, what starts showing."""

    def __init__(self, *types):
        self.events = []
        self._types = types
        for event_type in types:
            pyatspi.Registry.registerEventListener(self._on_event, event_type)

    def _on_event(self, event):
        self.events.append((event.type, event.source, event.detail1))

    def close(self):
        for event_type in self._types:
            pyatspi.Registry.deregisterEventListener(self._on_event, event_type)

    def wait(self, predicate, timeout, what):
        """The source of the first event for which predicate(type, source,
        detail1) holds; the events are delivered here, on this thread."""
        context = GLib.MainContext.default()

        def matches(event):
            try:
                return predicate(*event)
            except Exception:  # its source is gone already
                return False

        def look():
            while context.iteration(False):
                pass
            return next((event[1] for event in self.events if matches(event)), None)

        return wait_for(look, timeout, what)


class QuarrixSession:
    def __init__(self, desktop, program, screenshots, extra_env=None):
        self.desktop = desktop
        self.screenshots = screenshots
        self.env = dict(desktop.env, QT_QPA_PLATFORM="xcb",
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8")
        self.env.update(extra_env or {})
        self.log = os.path.join(desktop.folder, "quarrix-%d.log" % time.monotonic_ns())
        self.process = start_process([program], env=self.env, log=self.log)
        self.app = wait_for(self._find_app, 30, "quarrix on the accessibility bus")
        self.frame = wait_for(lambda: self.find(self.app, "frame", FRAME_TITLE), 30,
                              "the main frame")
        self.frame_window = wait_for(lambda: self.x_window("^%s$" % re.escape(FRAME_TITLE)),
                                     30, "the frame's X window")
        self.xdotool("windowactivate", "--sync", self.frame_window)

    # --- The program ---

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def exit_code(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def threads(self):
        return len(os.listdir("/proc/%d/task" % self.process.pid))

    def close(self):
        end_process(self.process)

    def output(self):
        with open(self.log, errors="replace") as log:
            return log.read()

    # --- Finding and reading controls ---

    def find_all(self, root, role, name=None):
        found = []

        def visit(node, depth):
            if node is None or depth > 14:
                return
            if node.getRoleName() == role and (name is None or node.name == name):
                found.append(node)
            # Menus are read through their items only when open.
            if node.getRoleName() in ("popup menu", "menu"):
                return
            for child in node:
                visit(child, depth + 1)

        visit(root, 0)
        return found

    def find(self, root, role, name):
        found = self.find_all(root, role, name)
        return found[0] if found else None

    def search_windows(self):
        return [w for w in self.find_all(self.frame, "frame")
                if w.name.startswith("Search Window ")]

    def search_window(self, title):
        return wait_for(lambda: self.find(self.frame, "frame", title), 20, title)

    def control(self, window, role, name):
        return wait_for(lambda: self.find(window, role, name), 20, "%s %r" % (role, name))

    @staticmethod
    def text_of(accessible):
        text = accessible.queryText()
        return text.getText(0, text.characterCount)

    def pane_lines(self, window):
        pane = self.control(window, "text", "Result pane")
        return re.split("[\n\u2029]", self.text_of(pane).rstrip("\n\u2029"))

    def wait_for_lines(self, window, predicate, timeout, what):
        return wait_for(lambda: predicate(self.pane_lines(window)) and self.pane_lines(window),
                        timeout, what)

    @staticmethod
    def extents(accessible):
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (box.x, box.y, box.width, box.height)

    @staticmethod
    def press(accessible):
        accessible.queryAction().doAction(0)

    def focus(self, accessible):
        accessible.queryComponent().grabFocus()
        wait_for(lambda: accessible.getState().contains(pyatspi.STATE_FOCUSED), 10,
                 "the focus in %r" % accessible.name)

    @staticmethod
    def watch_events(*types):
        return EventWatch(*types)

    # --- Keys, the X server, screenshots ---

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=30)

    def keys(self, *keys):
        self.xdotool("key", "--clearmodifiers", "--delay", "40", *keys)

    def type(self, text):
        self.xdotool("type", "--clearmodifiers", "--delay", "10", text)

    def x_window(self, title_pattern):
        found = subprocess.run(["xdotool", "search", "--name", title_pattern], env=self.env,
                               capture_output=True, text=True)
        ids = found.stdout.split()
        return ids[0] if ids else None

    def x_property(self, window, name):
        return subprocess.run(["xprop", "-id", window, name], env=self.env,
                              capture_output=True, text=True).stdout

    def is_viewable(self, window):
        info = subprocess.run(["xwininfo", "-id", window], env=self.env,
                              capture_output=True, text=True).stdout
        return "IsViewable" in info

    def clipboard(self):
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                              capture_output=True, text=True, timeout=30).stdout

    def set_clipboard(self, text):
        subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text, text=True,
                       env=self.env, check=True, timeout=30)

    def screenshot(self, name):
        time.sleep(0.5)  # let every window finish painting
        path = os.path.join(self.screenshots, name + ".png")
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True,
                       timeout=60)
        return path

    @staticmethod
    def pixel(path, x, y):
        """The colour of one pixel of a screenshot as (red, green, blue)."""
        out = subprocess.run(["convert", path, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8",
                              "txt:-"], capture_output=True, text=True, check=True).stdout
        red, green, blue = re.search(r"\((\d+),(\d+),(\d+)", out).groups()
        return (int(red), int(green), int(blue))

    # --- What a user does in the program ---

    def new_window(self):
        count = len(self.search_windows())
        self.keys("ctrl+n")
        title = "Search Window %d" % (count + 1)
        return self.search_window(title)

    def start_search(self, window, spec, text="", subdirectories=False):
        """Types the file specification and the text, ticks Search
        SubDirectories if asked, and presses Enter in the text box."""
        spec_box = self.control(window, "text",
                                "Enter the file specification for the files to search")
        text_box = self.control(window, "text", "Enter specific text to search for")
        if subdirectories:
            box = self.control(window, "check box", "Search SubDirectories")
            if not box.getState().contains(pyatspi.STATE_CHECKED):
                self.press(box)
        self.focus(spec_box)
        self.keys("ctrl+a", "BackSpace")
        self.type(spec)
        self.focus(text_box)
        self.keys("ctrl+a", "BackSpace")
        if text:
            self.type(text)
        self.keys("Return")

    def wait_until_found(self, window, timeout=60):
        return self.wait_for_lines(
            window, lambda lines: lines and re.fullmatch(r"Found \d+ file\(s\)", lines[-1]),
            timeout, "the count line in %s" % window.name)
