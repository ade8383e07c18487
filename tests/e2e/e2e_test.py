#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end tests: the real quarrix program on a real X server with a
window manager, driven through the keyboard and read through the
accessibility bus, as a user with a screen reader would.

Usage: e2e_test.py QUARRIX_PROGRAM SCREENSHOT_FOLDER [unittest arguments]

Starts its own Xvfb, openbox and D-Bus session and ends them however the run
ends. Each scenario leaves its screenshots in SCREENSHOT_FOLDER, named after
it."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop  # noqa: E402

PROGRAM = None
SCREENSHOTS = None
DESKTOP = None
# A text search through a FUSE file system whose folders each take a moment
# to read (tests/support/slow_fs.py): it streams for many seconds however
# fast the machine is, and its frames stay well within the pane's limit.
SLOW_FS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "slow_fs.py")
LONG_RUN_TEXT = "General Public License"
LONG_RUN_SPEC = None
LONG_RUN_MOUNT = None
# The whole run's limit, well inside the test's own; a stuck run still
# tears its desktop down and says where it stood.
RUN_LIMIT_SECONDS = 780

QuarrixSession = None
wait_for = None
pyatspi = None


def mount_long_run_tree():
    """Mounts the slow file system; returns its process."""
    global LONG_RUN_MOUNT
    LONG_RUN_MOUNT = tempfile.mkdtemp(prefix="quarrix-e2e-long-run-")
    server = subprocess.Popen(["/usr/bin/python3", SLOW_FS, LONG_RUN_MOUNT, "-f"],
                              stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while not os.path.ismount(LONG_RUN_MOUNT):
        if server.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError("the slow file system did not mount on " + LONG_RUN_MOUNT)
        time.sleep(0.05)
    return server


def unmount_long_run_tree(server):
    subprocess.run(["umount", "--lazy", LONG_RUN_MOUNT], check=False)
    server.kill()
    server.wait()
    os.rmdir(LONG_RUN_MOUNT)


LONG_RUN_SERVER = None


def setUpModule():
    global DESKTOP, QuarrixSession, wait_for, pyatspi, LONG_RUN_SPEC, LONG_RUN_SERVER
    LONG_RUN_SERVER = mount_long_run_tree()
    LONG_RUN_SPEC = os.path.join(LONG_RUN_MOUNT, "*")
    DESKTOP = Desktop().start()
    # The accessibility library finds its bus through the environment it
    # starts in, so it is loaded only now.
    os.environ.update(DESKTOP.env)
    import quarrix_session
    QuarrixSession = quarrix_session.QuarrixSession
    wait_for = quarrix_session.wait_for
    pyatspi = quarrix_session.pyatspi


def tearDownModule():
    if DESKTOP:
        DESKTOP.stop()
    if LONG_RUN_SERVER:
        unmount_long_run_tree(LONG_RUN_SERVER)


class Scenario(unittest.TestCase):
    extra_env = None

    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="quarrix-e2e-tree-")
        self.addCleanup(shutil.rmtree, self.tree, True)
        self.q = QuarrixSession(DESKTOP, PROGRAM, SCREENSHOTS, self.extra_env)
        self.addCleanup(self.q.close)

    def write(self, path, text):
        full = os.path.join(self.tree, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(textwrap.dedent(text))
        return full

    def needle_file(self, lines):
        """big.log, of lines lines, every tenth of which holds "needle"."""
        path = os.path.join(self.tree, "big.log")
        with open(path, "w") as f:
            for n in range(1, lines + 1):
                f.write("needle %d\n" % n if n % 10 == 0 else "hay %d\n" % n)
        return path

    def small_tree(self):
        self.write("notes/todo.txt", """\
            call the bank
            back up the laptop
            water the plants
            """)
        self.write("notes/old/backup.txt", "one\ntwo\nthe backup ran\nthree\n")
        self.write("readme.txt", "nothing here\n")

    def search_small_tree(self, window):
        self.small_tree()
        self.q.start_search(window, self.tree + "/*.txt", "back", subdirectories=True)
        return self.q.wait_until_found(window)

    def assert_pane_is_white(self, shot, window):
        pane = self.q.control(window, "text", "Result pane")
        x, y, width, height = self.q.extents(pane)
        # Bottom right of the page, below every line and left of the scroll bar.
        self.assertEqual(self.q.pixel(shot, x + width - 30, y + height - 8), (255, 255, 255))


class SearchAndRead(Scenario):
    def test_new_type_enter_and_read_the_lines(self):
        window = self.q.new_window()
        lines = self.search_small_tree(window)
        self.assertIn("  File : todo.txt 50 Bytes", lines)
        self.assertIn("  File : backup.txt 29 Bytes", lines)
        self.assertIn("\t--- BEGIN Line 2", lines)
        self.assertIn("\t\tback up the laptop", lines)
        self.assertIn("\t\tthe backup ran", lines)
        self.assertEqual(lines[-1], "Found 3 file(s)")
        shot = self.q.screenshot("light-palette")
        self.assert_pane_is_white(shot, window)

    def test_esc_stops_a_running_search(self):
        window = self.q.new_window()
        self.q.start_search(window, LONG_RUN_SPEC, LONG_RUN_TEXT, subdirectories=True)
        self.q.wait_for_lines(window, lambda lines: len(lines) > 50, 60, "the first lines")
        self.q.keys("Escape")
        lines = self.q.wait_until_found(window, timeout=120)
        self.assertEqual(lines[-2], "Process halted by user")


class MoreOptions(Scenario):
    def open_row_at(self, window, role, name):
        """Opens the options row with Alt+M; returns its control, once shown."""
        self.q.focus(self.q.control(window, "text", "Enter specific text to search for"))
        self.q.keys("alt+m")
        control = wait_for(lambda: self.q.find(window, role, name), 20, "the options row")
        wait_for(lambda: control.getState().contains(pyatspi.STATE_SHOWING), 20,
                 "%s on screen" % name)
        return control

    def test_open_the_options_set_match_case_and_read_the_lines(self):
        window = self.q.new_window()
        self.write("code/error.txt", """\
            Error: disk full
            error: retry later
            no problem here
            """)
        match_case = self.open_row_at(window, "check box", "Match case")
        self.q.press(match_case)
        wait_for(lambda: match_case.getState().contains(pyatspi.STATE_CHECKED), 20,
                 "Match case ticked")
        self.q.start_search(window, self.tree + "/*.txt", "Error", subdirectories=True)
        lines = self.q.wait_until_found(window)
        self.assertIn("\t--- BEGIN Line 1", lines)
        self.assertIn("\t\tError: disk full", lines)
        self.assertNotIn("\t--- BEGIN Line 2", lines)
        self.assertEqual(lines[-1], "Found 1 file(s)")
        self.q.screenshot("more-options-match-case")

    def test_one_line_of_context_on_each_side(self):
        window = self.q.new_window()
        self.write("log.txt", "".join("line %d\n" % n for n in range(1, 6)).replace(
            "line 3", "the needle"))
        context = self.open_row_at(window, "spin button", "Context lines")
        self.assertEqual(self.q.text_of(context), "4")
        self.q.focus(context)
        self.q.keys("ctrl+a")
        self.q.type("1")
        wait_for(lambda: self.q.text_of(context) == "1", 20, "one line of context")
        self.q.start_search(window, self.tree + "/*.txt", "needle")
        lines = self.q.wait_until_found(window)
        frame = lines[lines.index("\t--- BEGIN Line 3"):]
        self.assertEqual(frame, ["\t--- BEGIN Line 3", "\t\tline 2", "\t\tthe needle",
                                 "\t\tline 4", "\t--- END", "Found 1 file(s)"])
        self.q.screenshot("more-options-context-lines")


class PassedOverNote(Scenario):
    def test_the_note_after_a_search_of_a_tree_with_a_hidden_folder(self):
        window = self.q.new_window()
        self.write(".cache/notes.txt", "back in the cache\n")
        lines = self.search_small_tree(window)
        self.assertNotIn("\t\tback in the cache", lines)
        self.assertEqual(lines[-1], "Found 3 file(s)")
        bar = wait_for(lambda: next(iter(self.q.find_all(window, "status bar")), None), 20,
                       "the status bar")
        expected = "Passed over: 1 hidden folder"
        note = wait_for(lambda: next((c for c in bar if c.getRoleName() == "label"
                                      and c.name == expected), None), 20,
                        "the note in the status bar")
        wait_for(lambda: note.getState().contains(pyatspi.STATE_SHOWING), 20,
                 "the note on screen")
        self.assertEqual(bar.description, expected)
        shot = self.q.screenshot("passed-over-note")
        self.assert_pane_is_white(shot, window)


class DarkPalette(Scenario):
    """The desktop's dark theme through qt6ct, as a user would set it."""

    def setUp(self):
        config = os.path.join(DESKTOP.folder, "dark-config")
        os.makedirs(os.path.join(config, "qt6ct"), exist_ok=True)
        with open(os.path.join(config, "qt6ct", "qt6ct.conf"), "w") as f:
            f.write("[Appearance]\ncustom_palette=true\n"
                    "color_scheme_path=/usr/share/qt6ct/colors/darker.conf\nstyle=Fusion\n")
        self.extra_env = {"QT_QPA_PLATFORMTHEME": "qt6ct", "XDG_CONFIG_HOME": config}
        super().setUp()

    def test_pane_keeps_a_white_page(self):
        window = self.q.new_window()
        self.search_small_tree(window)
        shot = self.q.screenshot("dark-palette")
        self.assert_pane_is_white(shot, window)
        # The theme is dark indeed: the frame's empty workspace is.
        area = self.q.find(self.q.frame, "layered pane", "")
        x, y, width, height = self.q.extents(area)
        self.assertLess(sum(self.q.pixel(shot, x + width - 10, y + height - 10)), 3 * 128)


class CloseKeys(Scenario):
    def test_ctrl_f4_closes_an_idle_and_a_busy_window(self):
        self.q.new_window()
        busy = self.q.new_window()
        self.q.start_search(busy, LONG_RUN_SPEC, LONG_RUN_TEXT, subdirectories=True)
        self.q.wait_for_lines(busy, lambda lines: len(lines) > 50, 60, "the first lines")
        self.q.keys("ctrl+F4")
        wait_for(lambda: [w.name for w in self.q.search_windows()] == ["Search Window 1"], 60,
                 "the busy window to close")
        self.q.focus(self.q.control(self.q.search_window("Search Window 1"), "text",
                                    "Enter specific text to search for"))
        self.q.keys("ctrl+F4")
        wait_for(lambda: not self.q.search_windows(), 20, "the idle window to close")
        self.assertIsNone(self.q.exit_code(0.5), "the program ended with its windows")

    def test_ctrl_w_still_closes(self):
        self.q.new_window()
        self.q.keys("ctrl+w")
        wait_for(lambda: not self.q.search_windows(), 20, "the window to close")


class Clipboard(Scenario):
    def test_cut_and_copy_put_the_pane_selection_on_the_clipboard(self):
        window = self.q.new_window()
        lines = self.search_small_tree(window)
        pane = self.q.control(window, "text", "Result pane")
        self.q.focus(pane)
        self.q.keys("ctrl+a", "ctrl+c")
        wait_for(lambda: self.q.clipboard() == "\n".join(lines), 20, "Copy of the whole pane")

        self.q.set_clipboard("something else")
        text = self.q.text_of(pane)
        start = text.index("back up")
        pane.queryText().setSelection(0, start, start + len("back up the laptop"))
        self.q.keys("ctrl+x")
        wait_for(lambda: self.q.clipboard() == "back up the laptop", 20, "Cut of a selection")
        self.assertEqual(self.q.text_of(pane), text, "Cut took text out of the pane")


class ResultLine(Scenario):
    """What the user reaches from a result line: the line's context menu,
    opened with the Menu key as a keyboard user opens it and found as a
    screen reader finds it, and the line's tooltip under the mouse."""

    MENU_ITEMS = [("menu item", "Copy", False), ("menu item", "Select All", True),
                  ("separator", "", False), ("menu item", "Open", True),
                  ("menu item", "Open at Line", True),
                  ("menu item", "Open Containing Folder", True),
                  ("menu item", "Copy Full Path", True),
                  ("menu item", "Copy Path and Line", True)]

    def search_and_point_at_the_match(self):
        """Searches the small tree and returns the pane and the offset of
        the match line in todo.txt, line 2 of that file."""
        window = self.q.new_window()
        self.search_small_tree(window)
        pane = self.q.control(window, "text", "Result pane")
        return pane, self.q.text_of(pane).index("back up the laptop")

    def open_menu(self, pane, offset):
        """Puts the caret on the line at offset and presses the Menu key;
        returns the menu item that takes the focus."""
        self.q.focus(pane)
        pane.queryText().setCaretOffset(offset)
        watch = self.q.watch_events("object:state-changed:focused")
        self.addCleanup(watch.close)
        self.q.keys("Menu")
        return watch.wait(lambda kind, source, focused: focused and source.getRoleName() ==
                          "menu item" and source.parent.name == "Result line", 20,
                          "the focus in the result line menu")

    def test_menu_key_opens_the_line_menu_and_copy_full_path(self):
        pane, match = self.search_and_point_at_the_match()
        todo = os.path.join(self.tree, "notes", "todo.txt")

        item = self.open_menu(pane, match)
        menu = item.parent
        self.assertEqual((menu.getRoleName(), menu.name), ("popup menu", "Result line"))
        self.assertEqual([(c.getRoleName(), c.name, c.getState().contains(pyatspi.STATE_ENABLED))
                          for c in menu], self.MENU_ITEMS)
        # Opened from the keyboard, the menu has the focus on its first item
        # that can be chosen.
        self.assertEqual(item.name, "Select All")
        # A screen reader finds it in the tree too, as a child of the program.
        self.assertIsNotNone(self.q.find(self.q.app, "popup menu", "Result line"))
        self.q.screenshot("result-line-menu")

        self.q.set_clipboard("something else")
        self.q.keys("p")  # Copy Full &Path
        wait_for(lambda: self.q.clipboard() == todo, 20, "Copy Full Path on the clipboard")
        self.open_menu(pane, match)
        self.q.keys("l")  # Copy Path and &Line
        wait_for(lambda: self.q.clipboard() == todo + ":2", 20, "Copy Path and Line")

    def test_a_line_shows_its_path_and_number_in_a_tooltip(self):
        pane, match = self.search_and_point_at_the_match()
        x, top, _, height = pane.queryText().getCharacterExtents(match, pyatspi.DESKTOP_COORDS)
        y = top + height // 2
        # The tooltip comes once the mouse rests: move there, then a pixel on.
        self.q.xdotool("mousemove", str(x + 20), str(y))
        self.q.xdotool("mousemove", str(x + 21), str(y))
        expected = os.path.join(self.tree, "notes", "todo.txt") + "\nLine 2"
        wait_for(lambda: self.q.find(self.q.app, "tool tip", expected), 20,
                 "the line's tooltip")
        self.q.screenshot("result-line-tooltip")


class OpenAtLine(Scenario):
    """A frame line opens its file at its line in the user's editor: the
    desktop's default for plain text, or $VISUAL in a terminal. Programs on
    PATH stand in for the desktop's query, the editor and the terminal, and
    write down how they were called."""

    RECORDER = '#!/bin/sh\n{ basename "$0"; printf "%s\\n" "$@"; echo; } >> "$QUARRIX_E2E_RECORD"\n'

    def setUp(self):
        self.programs = tempfile.mkdtemp(prefix="quarrix-e2e-programs-")
        self.addCleanup(shutil.rmtree, self.programs, True)
        self.record = os.path.join(self.programs, "record")
        for name in ("gedit", "nano", "x-terminal-emulator"):
            self.program(name, self.RECORDER)
        self.default_for_text("")
        data = os.path.join(self.programs, "data")
        os.makedirs(os.path.join(data, "applications"))
        with open(os.path.join(data, "applications", "recorder.desktop"), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=Recorder\n"
                        "Exec=gedit %U\nTerminal=false\nMimeType=text/plain;\n")
        self.extra_env = {"PATH": self.programs + os.pathsep + os.environ["PATH"],
                          "XDG_DATA_HOME": data, "QUARRIX_E2E_RECORD": self.record,
                          "VISUAL": "nano", "TERMINAL": ""}
        super().setUp()

    def program(self, name, text):
        path = os.path.join(self.programs, name)
        with open(path, "w") as script:
            script.write(text)
        os.chmod(path, 0o755)

    def default_for_text(self, desktop_entry):
        """What the desktop's query names as the editor for plain text."""
        self.program("xdg-mime", "#!/bin/sh\n[ \"$*\" = 'query default text/plain' ] && "
                     "echo %s\nexit 0\n" % desktop_entry)

    def calls(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as record:
            return [call.split("\n") for call in record.read().split("\n\n") if call]

    def search_and_find_the_match(self):
        window = self.q.new_window()
        self.search_small_tree(window)
        pane = self.q.control(window, "text", "Result pane")
        return pane, self.q.text_of(pane).index("back up the laptop")

    def test_double_click_opens_in_the_desktops_editor(self):
        self.default_for_text("recorder.desktop")
        pane, match = self.search_and_find_the_match()
        x, top, _, height = pane.queryText().getCharacterExtents(match, pyatspi.DESKTOP_COORDS)
        self.q.xdotool("mousemove", str(x + 20), str(top + height // 2), "click", "--repeat",
                       "2", "1")
        todo = os.path.join(self.tree, "notes", "todo.txt")
        wait_for(lambda: self.calls() == [["gedit", "+2", todo]], 20,
                 "gedit called at line 2 of todo.txt, once")

    def test_enter_and_the_menu_open_in_visual_in_a_terminal(self):
        pane, match = self.search_and_find_the_match()
        todo = os.path.join(self.tree, "notes", "todo.txt")
        in_terminal = ["x-terminal-emulator", "-e", "nano", "+2", todo]
        self.q.focus(pane)
        pane.queryText().setCaretOffset(match)
        self.q.keys("Return")
        wait_for(lambda: self.calls() == [in_terminal], 20, "Enter: nano in a terminal")

        # Shift+F10 opens the line's menu, a child of the program on the bus.
        self.q.keys("shift+F10")
        menu = wait_for(lambda: self.q.find(self.q.app, "popup menu", "Result line"), 20,
                        "Shift+F10 to open the line's menu")
        self.assertIn("Open at Line", [item.name for item in menu])
        self.q.screenshot("open-at-line-menu")
        self.q.keys("n")  # Open at Li&ne
        wait_for(lambda: self.calls() == [in_terminal] * 2, 20, "Open at Line")


class Layout(unittest.TestCase):
    """The search window at its smallest width in English and German, in
    its own font, in a half as large one and on a screen scaled twice: no
    control runs into another or under the options panel, with the options
    row closed and open. The screenshots are for looking at."""

    CASES = [("1x", {}, 1), ("1x-german", {"LANGUAGE": "de"}, 1),
             ("font-150", {"QT_FONT_DPI": "144", "QT_ENABLE_HIGHDPI_SCALING": "0"}, 1),
             ("font-150-german", {"QT_FONT_DPI": "144", "QT_ENABLE_HIGHDPI_SCALING": "0",
                                  "LANGUAGE": "de"}, 1),
             ("2x", {"QT_SCALE_FACTOR": "2"}, 2),
             ("2x-german", {"QT_SCALE_FACTOR": "2", "LANGUAGE": "de"}, 2)]

    @staticmethod
    def overlaps(a, b):
        # Neighbours may share their edge pixels.
        return (a[0] + 1 < b[0] + b[2] - 1 and b[0] + 1 < a[0] + a[2] - 1
                and a[1] + 1 < b[1] + b[3] - 1 and b[1] + 1 < a[1] + a[3] - 1)

    def faults(self, q, window, panel, right_limit=None):
        """What runs into what among the panel's own controls, what the
        window cuts off and what reaches past right_limit. The animation
        lies behind the options by design."""
        controls = [c for c in panel if c.getRoleName() not in ("frame", "filler")
                    and c.getState().contains(pyatspi.STATE_SHOWING)]
        boxes = [(c.name or c.getRoleName(), q.extents(c)) for c in controls]
        wx, wy, wwidth, wheight = q.extents(window)
        found = []
        for i, (name, box) in enumerate(boxes):
            if right_limit is not None and box[0] + box[2] > right_limit:
                found.append("%s reaches under the options panel" % name)
            if box[0] + box[2] > wx + wwidth or box[1] + box[3] > wy + wheight:
                found.append("%s cut off by the window" % name)
            found += ["%s over %s" % (name, other) for other, second in boxes[i + 1:]
                      if self.overlaps(box, second)]
        return found

    def test_nothing_overlaps_at_the_smallest_width(self):
        for name, env, scale in self.CASES:
            with self.subTest(name):
                q = QuarrixSession(DESKTOP, PROGRAM, SCREENSHOTS, env)
                try:
                    self.look_at(q, name, scale)
                finally:
                    q.close()

    def look_at(self, q, name, scale):
        q.keys("ctrl+n")
        window = wait_for(lambda: next(f for f in q.find_all(q.frame, "frame") if f.name in (
            "Search Window 1", "Suchfenster 1")), 20, "the search window")
        # Drag its corner far up and left: it stops at its smallest size.
        x, y, width, height = [v * scale for v in q.extents(window)]
        q.xdotool("mousemove", str(x + width - 2), str(y + height - 2), "mousedown", "1")
        q.xdotool("mousemove", str(x + 40), str(y + 40))
        q.xdotool("mousemove", str(x + 41), str(y + 41), "mouseup", "1")
        seen = []

        def settled():
            seen.append(q.extents(window))
            return len(seen) > 3 and len(set(seen[-3:])) == 1
        wait_for(settled, 20, "the window at its smallest size")
        self.assertGreaterEqual(q.extents(window)[2], 551)

        def panel_holding(role, names):
            return next(f for f in q.find_all(window, "frame")
                        if any(c.getRoleName() == role and c.name in names for c in f))
        top = wait_for(lambda: panel_holding("push button", ("Dir..", "Pfad..")), 20,
                       "the top panel")
        options = next(f for f in top if f.getRoleName() == "frame")
        faults = (self.faults(q, window, top, q.extents(options)[0])
                  + self.faults(q, window, options))
        q.screenshot("layout-%s-closed" % name)
        toggle = next(c for c in options if c.name in ("More options", "Weitere Optionen"))
        q.press(toggle)
        row = wait_for(lambda: panel_holding("combo box", ("Size unit", "Größeneinheit")), 20,
                       "the options row")
        wait_for(lambda: row.getState().contains(pyatspi.STATE_SHOWING), 20, "the row open")
        faults += self.faults(q, window, row)
        for role, names in (("spin button", ("Context lines", "Kontextzeilen")),
                            ("check box", ("Stay on this file system",
                                           "Auf diesem Dateisystem bleiben"))):
            if not any(c.getRoleName() == role and c.name in names
                       and c.getState().contains(pyatspi.STATE_SHOWING) for c in row):
                faults.append("no %s %s shown in the row" % (role, names[0]))
        q.screenshot("layout-%s-open" % name)
        self.assertEqual(faults, [])


class Arrangement(Scenario):
    def arrange(self, button, arranged):
        """Presses button and waits until the windows' boxes pass arranged."""
        self.q.press(self.q.control(self.q.frame, "push button", button))

        def boxes():
            now = {w.name: self.q.extents(w) for w in self.q.search_windows()}
            return now if arranged(now) else None
        return wait_for(boxes, 20, "the windows arranged by %s" % button)

    @staticmethod
    def cascaded(boxes):
        corners = [boxes["Search Window %d" % n][:2] for n in (1, 2, 3)]
        step = corners[1][0] - corners[0][0]
        return step > 0 and all(corner == (corners[0][0] + n * step, corners[0][1] + n * step)
                                for n, corner in enumerate(corners))

    @staticmethod
    def overlap(a, b):
        return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]

    @classmethod
    def tiled(cls, boxes):
        tiles = list(boxes.values())
        return not any(cls.overlap(a, b) for i, a in enumerate(tiles) for b in tiles[i + 1:])

    def area(self):
        return self.q.extents(self.q.find(self.q.frame, "layered pane", ""))

    def assert_inside(self, box, area):
        x, y, width, height = box
        ax, ay, aw, ah = area
        self.assertTrue(ax <= x and ay <= y and x + width <= ax + aw and y + height <= ay + ah,
                        "%s is not inside the frame's area %s" % (box, area))

    def test_cascade_and_both_tilings_with_three_windows(self):
        for _ in range(3):
            self.q.new_window()
        area = self.area()

        cascade = self.arrange("Cascade", self.cascaded)
        self.q.screenshot("cascade-3-windows")
        boxes = [cascade["Search Window %d" % n] for n in (1, 2, 3)]
        step = boxes[1][0] - boxes[0][0]
        self.assertGreater(step, 0)
        for n, box in enumerate(boxes):
            self.assert_inside(box, area)
            self.assertGreaterEqual(box[2], 644)
            self.assertGreaterEqual(box[3], 421)
            self.assertEqual((box[0] - boxes[0][0], box[1] - boxes[0][1]), (n * step, n * step))
        for window in self.q.search_windows():
            _, _, _, pane_height = self.q.extents(self.q.control(window, "text", "Result pane"))
            self.assertGreater(pane_height, 150)

        for button, shot in (("Tile Vertically", "tile-vertically-3-windows"),
                             ("Tile Horizontally", "tile-horizontally-3-windows")):
            # Cascaded windows overlap; tiles do not.
            tiles = list(self.arrange(button, self.tiled).values())
            self.q.screenshot(shot)
            for box in tiles:
                self.assert_inside(box, area)
                self.assertGreaterEqual(box[2], 551)
                self.assertGreaterEqual(box[3], 177)


class AboutBox(Scenario):
    def test_a_fixed_dialog_that_a_minimise_cannot_hide(self):
        self.q.keys("alt+h", "a")
        about = wait_for(lambda: self.q.x_window("^About$"), 20, "the About box")
        wait_for(lambda: self.q.is_viewable(about), 20, "the About box on screen")
        self.q.screenshot("about-box")
        actions = self.q.x_property(about, "_NET_WM_ALLOWED_ACTIONS")
        for action in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                       "_NET_WM_ACTION_MAXIMIZE_VERT"):
            self.assertNotIn(action, actions)
        self.assertIn("program specified maximum size: 298 by 218",
                      self.q.x_property(about, "WM_NORMAL_HINTS"))

        # openbox offers a minimise button on every dialog all the same.
        self.q.xdotool("windowminimize", about)
        time.sleep(1)
        wait_for(lambda: self.q.is_viewable(about) and self.q.is_viewable(self.q.frame_window),
                 20, "the About box and the frame back on screen")
        self.q.xdotool("windowactivate", "--sync", about)
        self.q.keys("Return")
        wait_for(lambda: not self.q.is_viewable(about), 20, "Enter to close the About box")


class Keyboard(Scenario):
    def test_every_control_named_and_dir_reached_by_alt_d(self):
        window = self.q.new_window()
        named = [("push button", "Search"), ("push button", "Dir.."),
                 ("text", "Enter the file specification for the files to search"),
                 ("text", "Enter specific text to search for"),
                 ("check box", "Search SubDirectories"), ("check box", "Use date/time search"),
                 ("spin button", "Start Date"), ("spin button", "End Date"),
                 ("spin button", "Start Time"), ("spin button", "End Time"),
                 ("spin button", "Context lines"), ("check box", "Stay on this file system"),
                 ("text", "Smallest size"), ("text", "Largest size"),
                 ("combo box", "Size unit"), ("text", "Result pane")]
        for role, name in named:
            control = self.q.control(window, role, name)
            if role in ("text", "spin button") and name != "Result pane":
                relations = [r.getRelationType() for r in control.getRelationSet()]
                self.assertIn(pyatspi.RELATION_LABELLED_BY, relations, name)

        self.q.focus(self.q.control(window, "text", "Enter specific text to search for"))
        self.q.keys("alt+d")
        picker = wait_for(lambda: self.q.x_window("^Select Directory$"), 20, "the folder picker")
        wait_for(lambda: self.q.is_viewable(picker), 20, "the folder picker on screen")
        self.q.screenshot("folder-picker-by-alt-d")
        self.q.keys("Escape")
        wait_for(lambda: not self.q.x_window("^Select Directory$")
                 or not self.q.is_viewable(picker), 20, "Esc to close the folder picker")


class ProgramEnd(Scenario):
    def test_closing_the_frame_with_two_searches_running(self):
        idle_threads = self.q.threads()
        for _ in range(2):
            window = self.q.new_window()
            self.q.start_search(window, LONG_RUN_SPEC, LONG_RUN_TEXT, subdirectories=True)
            self.q.wait_for_lines(window, lambda lines: len(lines) > 50, 60, "the first lines")
        # A worker thread each, both running.
        self.assertGreaterEqual(self.q.threads(), idle_threads + 2)
        self.q.xdotool("windowactivate", "--sync", self.q.frame_window)
        self.q.keys("alt+F4")
        self.assertEqual(self.q.exit_code(120), 0, self.q.output())
        self.assertNotIn("QThread", self.q.output())


class EditMenu(Scenario):
    """Cut, Copy and Paste from the Edit menu act on the text box the user
    left for the menu, however the menu opens."""

    def select_the_file_specification(self):
        window = self.q.new_window()
        spec_box = self.q.control(window, "text",
                                  "Enter the file specification for the files to search")
        self.q.focus(spec_box)
        self.q.keys("End", "shift+Home")
        self.q.set_clipboard("/var/log/*.log")
        return spec_box

    def menu(self, title):
        """The popup menu under a title of the menu bar."""
        return self.q.find(self.q.frame, "menu item", title)[0]

    def assert_edit_commands_enabled(self):
        menu = self.menu("Edit")
        wait_for(lambda: [(item.name, item.getState().contains(pyatspi.STATE_ENABLED))
                          for item in menu] == [("Cut", True), ("Copy", True), ("Paste", True)]
                 and menu.getState().contains(pyatspi.STATE_SHOWING), 10,
                 "the Edit menu open with Cut, Copy and Paste enabled")
        return menu

    def test_opened_with_the_mouse_copy(self):
        self.select_the_file_specification()
        x, y, width, height = self.q.extents(self.q.find(self.q.frame, "menu item", "Edit"))
        self.q.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
        menu = self.assert_edit_commands_enabled()
        self.q.screenshot("edit-menu-by-mouse")
        x, y, width, height = self.q.extents(next(item for item in menu if item.name == "Copy"))
        self.q.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
        wait_for(lambda: self.q.clipboard() == "*.*", 20, "Copy of the selected specification")

    def test_opened_with_alt_e_paste(self):
        spec_box = self.select_the_file_specification()
        self.q.keys("alt+e")
        self.assert_edit_commands_enabled()
        self.q.screenshot("edit-menu-by-alt-e")
        self.q.keys("p")
        wait_for(lambda: self.q.text_of(spec_box) == "/var/log/*.log", 20,
                 "Paste over the selected specification")

    def test_opened_with_f10_cut(self):
        spec_box = self.select_the_file_specification()
        self.q.keys("F10")
        wait_for(lambda: self.menu("File").getState().contains(pyatspi.STATE_SHOWING), 10,
                 "F10 to open the File menu")
        self.q.keys("Right")
        self.assert_edit_commands_enabled()
        self.q.screenshot("edit-menu-by-f10")
        self.q.keys("t")
        wait_for(lambda: self.q.clipboard() == "*.*" and self.q.text_of(spec_box) == "", 20,
                 "Cut of the selected specification")


class GermanKeys(Scenario):
    extra_env = {"LANGUAGE": "de"}

    def test_alt_p_opens_the_folder_picker_and_alt_d_the_file_menu(self):
        self.q.keys("ctrl+n")
        window = self.q.search_window("Suchfenster 1")
        self.q.focus(self.q.control(window, "text", "Zu suchenden Text eingeben"))
        self.q.keys("alt+p")
        picker = wait_for(lambda: self.q.x_window("^Ordner auswählen$"), 20, "the folder picker")
        wait_for(lambda: self.q.is_viewable(picker), 20, "the folder picker on screen")
        self.q.screenshot("german-folder-picker-by-alt-p")
        self.q.keys("Escape")
        wait_for(lambda: not self.q.x_window("^Ordner auswählen$")
                 or not self.q.is_viewable(picker), 20, "Esc to close the folder picker")
        self.q.keys("alt+d")
        wait_for(lambda: self.q.find(self.q.frame, "menu item", "Datei")[0].getState().contains(
            pyatspi.STATE_SHOWING), 10, "Alt+D to open the Datei menu")
        self.q.screenshot("german-datei-by-alt-d")
        self.q.keys("Escape")


class SecondEsc(Scenario):
    # Frames enough to stream for several seconds, under the pane's capacity.
    LINES = 800000

    def test_the_second_esc_stops_inside_the_file(self):
        self.needle_file(self.LINES)
        window = self.q.new_window()
        self.q.start_search(window, self.tree + "/*.log", "needle")
        # The stream keeps the window's thread so busy that a question on
        # the accessibility bus is answered only at its end; the keys are
        # not held up so, and a moment in, the run is still far from done.
        time.sleep(0.5)
        self.q.keys("Escape")
        self.q.screenshot("second-esc-offered")
        self.q.keys("Escape")
        pressed = time.monotonic()
        lines = self.q.wait_until_found(window, timeout=60)
        print("\n  the summary came %.2f s after the second Esc" % (time.monotonic() - pressed))
        self.q.screenshot("second-esc-stopped")
        self.assertEqual(lines[-2], "Process halted by user")
        self.assertEqual(lines[-1], "Found 1 file(s)")
        self.assertEqual(lines[-3], "\t--- END")
        self.assertNotIn("\t\tneedle %d" % self.LINES, lines)


class FollowTheEnd(Scenario):
    def line_at(self, pane, x, y):
        text = pane.queryText()
        offset = text.getOffsetAtPoint(x, y, pyatspi.DESKTOP_COORDS)
        return text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)[0]

    def test_reading_back_while_lines_stream(self):
        window = self.q.new_window()
        self.q.start_search(window, LONG_RUN_SPEC, LONG_RUN_TEXT, subdirectories=True)
        self.q.wait_for_lines(window, lambda lines: len(lines) > 2000, 60, "lines to scroll")
        pane = self.q.control(window, "text", "Result pane")
        x, y, width, height = self.q.extents(pane)
        self.q.xdotool("mousemove", str(x + width // 2), str(y + height // 2))
        for _ in range(3):
            self.q.xdotool("click", "--repeat", "5", "4")  # the wheel, up
        # Following the end, the top line changes with every few lines that
        # come; once the wheel has moved the view off the end, it stays. The
        # place in the text tells lines of the same text apart. While lines
        # stream, the pane answers for its size and places at once, but
        # copying out its whole text waits for the stream's end.
        text = pane.queryText()

        def top_place():
            return text.getOffsetAtPoint(x + 10, y + 10, pyatspi.DESKTOP_COORDS)

        def grown_by(lines):
            size = text.characterCount
            return lambda: text.characterCount > size + lines * 10
        place = top_place()
        for _ in range(10):
            wait_for(grown_by(200), 60, "more lines")
            now = top_place()
            if now == place:
                break
            place = now
        else:
            self.fail("the view still follows the end after the wheel")
        top = self.line_at(pane, x + 10, y + 10)
        wait_for(grown_by(500), 60, "more lines")
        self.q.screenshot("reading-back-while-streaming")
        self.assertEqual(self.line_at(pane, x + 10, y + 10), top, "the view moved")

        # Ctrl+End: back at the end, which the view follows to the last line.
        self.q.focus(pane)
        self.q.keys("ctrl+End")
        lines = self.q.wait_until_found(window, timeout=600)

        def last_line_shown():
            # Whatever room its font leaves below it.
            for above in range(4, 64, 4):
                shown = self.line_at(pane, x + 10, y + height - above).rstrip("\n")
                if shown:
                    return shown
            return ""
        wait_for(lambda: last_line_shown() == lines[-1], 20, "the view at the last line")
        self.q.screenshot("followed-to-the-end")
        self.assertEqual(last_line_shown(), lines[-1])


class Accessibility(Scenario):
    def test_tool_bar_name_and_each_line_in_its_own_place(self):
        self.assertIsNotNone(self.q.find(self.q.frame, "tool bar", "Main tool bar"))
        window = self.q.new_window()
        lines = self.search_small_tree(window)
        pane = self.q.control(window, "text", "Result pane")
        px, py, pwidth, pheight = self.q.extents(pane)
        text = pane.queryText()
        whole = self.q.text_of(pane)
        tops = []
        offset = 0
        for line in lines:
            box = text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
            self.assertTrue(px <= box[0] < px + pwidth and py <= box[1] < py + pheight,
                            "%r at %s, outside the pane %s" % (line, box, (px, py, pwidth, pheight)))
            tops.append(box[1])
            # Back from the place to the line.
            self.assertEqual(text.getOffsetAtPoint(box[0] + 1, box[1] + box[3] // 2,
                                                   pyatspi.DESKTOP_COORDS), offset, line)
            offset += len(line) + 1
        self.assertEqual(tops, sorted(set(tops)), "every line lower than the one before")
        match = whole.index("back up the laptop")
        self.assertEqual(text.getTextAtOffset(match, pyatspi.TEXT_BOUNDARY_LINE_START)[0],
                         "\t\tback up the laptop\n")
        self.q.screenshot("accessible-lines")


class FullPanes(Scenario):
    """Four windows fill their panes at once: each run ends as a stopped run
    with a box of its own that holds nobody, and the frame still closes."""

    # Every tenth line holds the text, so each gives a frame of eleven lines:
    # well past the pane's million lines.
    FILE_LINES = 1000000

    def pane_tail(self, window):
        """The last characters of the pane, read without copying out the rest."""
        text = self.q.control(window, "text", "Result pane").queryText()
        count = text.characterCount
        return text.getText(max(0, count - 200), count)

    def notices(self):
        found = {}
        for box in self.q.find_all(self.q.app, "alert"):
            for label in self.q.find_all(box, "label"):
                if " is full" in label.name:
                    found[label.name] = box
        return found

    def test_four_full_panes_hold_nobody(self):
        self.needle_file(self.FILE_LINES)
        windows = [self.q.new_window() for _ in range(4)]
        for window in windows:
            spec_box = self.q.control(window, "text",
                                      "Enter the file specification for the files to search")
            self.q.focus(spec_box)
            self.q.keys("ctrl+a", "BackSpace")
            self.q.type(self.tree + "/*.log")
            self.q.focus(self.q.control(window, "text", "Enter specific text to search for"))
            self.q.type("needle")
        # Side by side, so that each window's Search button can be clicked.
        self.q.press(self.q.control(self.q.frame, "push button", "Tile Horizontally"))
        wait_for(lambda: len({self.q.extents(w)[1] for w in self.q.search_windows()}) == 4, 20,
                 "four bands")
        buttons = [self.q.extents(self.q.control(w, "push button", "Search")) for w in windows]
        # One click after the other, while the first windows already stream.
        for x, y, width, height in buttons:
            self.q.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")

        expected = {"The result pane of Search Window %d is full." % n for n in range(1, 5)}
        wait_for(lambda: set(self.notices()) == expected, 600, "a notice for each full pane")
        for window in windows:
            wait_for(lambda: self.pane_tail(window).endswith(
                "Process halted by user\nFound 1 file(s)\n"), 120,
                "the summary of %s" % window.name)
        self.q.screenshot("four-full-panes")
        # The boxes hold no window: a further search runs to its end.
        lines = self.search_small_tree(windows[0])
        self.assertEqual(lines[-1], "Found 3 file(s)")
        self.assertEqual(set(self.notices()), expected)
        # Nor the frame's closing, with every box still open.
        self.q.xdotool("windowactivate", "--sync", self.q.frame_window)
        self.q.keys("alt+F4")
        self.assertEqual(self.q.exit_code(120), 0, self.q.output())


class InvalidPattern(Scenario):
    def test_refused_before_the_pane_is_emptied(self):
        window = self.q.new_window()
        lines = self.search_small_tree(window)
        text_box = self.q.control(window, "text", "Enter specific text to search for")
        self.q.focus(text_box)
        self.q.keys("alt+m")
        pattern = wait_for(lambda: self.q.find(window, "check box", "Pattern"), 20,
                           "the options row")
        self.q.press(pattern)
        wait_for(lambda: pattern.getState().contains(pyatspi.STATE_CHECKED), 20,
                 "Pattern ticked")
        self.q.focus(text_box)
        self.q.keys("End")
        self.q.type("(")
        self.q.keys("Return")
        box = wait_for(lambda: next(iter(self.q.find_all(self.q.app, "alert")), None), 20,
                       "the refusal")
        texts = [label.name for label in self.q.find_all(box, "label")]
        self.assertTrue(any(t.startswith("Invalid pattern: ") for t in texts), texts)
        self.q.screenshot("invalid-pattern-refused")
        self.assertEqual(self.q.pane_lines(window), lines)
        self.q.keys("Return")
        wait_for(lambda: not self.q.find_all(self.q.app, "alert"), 20, "the box to close")
        wait_for(lambda: text_box.getState().contains(pyatspi.STATE_FOCUSED), 20,
                 "the focus back in the text box")
        self.assertEqual(self.q.pane_lines(window), lines)
        self.assertEqual(self.q.text_of(text_box), "back(")


class NewWindowPlaces(Scenario):
    def test_the_second_window_opens_below_and_right_of_the_first(self):
        first = self.q.new_window()
        second = self.q.new_window()
        area = self.q.extents(self.q.find(self.q.frame, "layered pane", ""))
        one, two = self.q.extents(first), self.q.extents(second)
        self.q.screenshot("two-new-windows")
        step = two[0] - one[0]
        self.assertGreater(step, 0)
        self.assertEqual(two[1] - one[1], step)
        # No more than a title bar: the first window's caption stays in view.
        self.assertLess(step, 60)
        for x, y, width, height in (one, two):
            self.assertTrue(area[0] <= x and area[1] <= y and x + width <= area[0] + area[2]
                            and y + height <= area[1] + area[3], (x, y, width, height, area))


class TypingAfterCtrlN(Scenario):
    def test_what_is_typed_replaces_the_mask(self):
        self.q.keys("ctrl+n")
        window = self.q.search_window("Search Window 1")
        spec_box = self.q.control(window, "text",
                                  "Enter the file specification for the files to search")
        wait_for(lambda: spec_box.getState().contains(pyatspi.STATE_FOCUSED), 20,
                 "the focus in the file specification")
        self.q.screenshot("new-window-mask-selected")
        self.q.type("/var/log/*.log")
        wait_for(lambda: self.q.text_of(spec_box) == "/var/log/*.log", 20,
                 "the typed specification alone")
        # Tab on to the text box, which holds its text selected too.
        text_box = self.q.control(window, "text", "Enter specific text to search for")
        text_box.queryEditableText().setTextContents("old text")
        self.q.keys("Tab")
        wait_for(lambda: text_box.getState().contains(pyatspi.STATE_FOCUSED), 20,
                 "the focus in the text box")
        self.q.type("new")
        wait_for(lambda: self.q.text_of(text_box) == "new", 20, "the typed text alone")


class PaneEnd(Scenario):
    def test_every_line_ends_with_a_line_break_and_the_caret_waits_below(self):
        window = self.q.new_window()
        lines = self.search_small_tree(window)
        pane = self.q.control(window, "text", "Result pane")
        text = pane.queryText()
        whole = self.q.text_of(pane)
        self.assertEqual(whole, "\n".join(lines) + "\n")
        self.assertEqual(text.caretOffset, text.characterCount)
        # Select All and Copy give the lines, as they always have.
        self.q.focus(pane)
        self.q.keys("ctrl+a", "ctrl+c")
        wait_for(lambda: self.q.clipboard() == "\n".join(lines), 20, "Copy of the whole pane")


class PickerForms(Scenario):
    """Under LC_ALL=C.UTF-8, as the session runs the program, the C
    library's dates read 09/10/00 and its times 20:08:07."""

    def picker_text(self, window, name):
        return self.q.text_of(self.q.control(window, "spin button", name))

    def test_the_pickers_show_the_panes_forms(self):
        window = self.q.new_window()
        shown = {name: self.picker_text(window, name)
                 for name in ("Start Date", "End Date", "Start Time", "End Time")}
        self.q.screenshot("pickers-in-the-c-locale")
        self.assertEqual(shown, {"Start Date": "09/10/00", "End Date": "09/10/00",
                                 "Start Time": "20:08:07", "End Time": "20:08:07"})
        # A listed file's date in the pane takes the same forms: a file two
        # hours after the range's start, and the range's end a step later.
        self.write("a.txt", "x\n")
        modified = time.mktime((2000, 9, 10, 22, 0, 0, 0, 0, -1))
        os.utime(os.path.join(self.tree, "a.txt"), (modified, modified))
        self.q.focus(self.q.control(window, "spin button", "End Date"))
        self.q.keys("Up")
        wait_for(lambda: self.picker_text(window, "End Date") != "09/10/00", 20,
                 "the end date a step later")
        box = self.q.control(window, "check box", "Use date/time search")
        self.q.press(box)
        wait_for(lambda: box.getState().contains(pyatspi.STATE_CHECKED), 20, "the box ticked")
        self.q.start_search(window, self.tree + "/*.txt")
        lines = self.q.wait_until_found(window)
        file_lines = [line for line in lines if line.startswith("  File : a.txt")]
        self.assertEqual(len(file_lines), 1, lines)
        self.assertRegex(file_lines[0], r", Date \d\d/\d\d/\d\d \d\d:\d\d:\d\d$")


def _stop_on_time_limit(signum, frame):
    raise TimeoutError("the end-to-end run took over %d s" % RUN_LIMIT_SECONDS)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv[1])
    SCREENSHOTS = os.path.abspath(sys.argv[2])
    os.makedirs(SCREENSHOTS, exist_ok=True)
    signal.signal(signal.SIGALRM, _stop_on_time_limit)
    signal.alarm(RUN_LIMIT_SECONDS)
    # The accessibility library's Python bindings warn of their own old calls.
    result = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], exit=False, verbosity=2,
                           warnings="ignore").result
    print("screenshots in " + SCREENSHOTS)
    if DESKTOP and result.wasSuccessful():
        shutil.rmtree(DESKTOP.folder, ignore_errors=True)
    elif DESKTOP:
        print("logs of the X server, the window manager, the bus and the program in "
              + DESKTOP.folder)
    sys.exit(0 if result.wasSuccessful() else 1)
