#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A FUSE file system whose folders each take a moment to read, so that a
search of it streams lines for a while however fast the machine is: the
search reads no folder ahead on FUSE, and waits for each in turn.

Usage: slow_fs.py MOUNT_POINT -f   (the tests start it and unmount it)

Layout: /partNNN/copying.txt for NNN from 000, FOLDERS folders in all; each
folder's readdir takes STEP seconds; each file has LINES lines, every third
holding TEXT. So a text search for TEXT lasts at least FOLDERS * STEP
seconds, and shows about 220 lines a folder.
"""
import errno
import stat
import time

import fuse
from fuse_support import Status, serve


TEXT = "General Public License"
FOLDERS = 200
STEP = 0.1
LINES = 60


def contents(folder):
    lines = []
    for line in range(1, LINES + 1):
        if line % 3 == 0:
            lines.append("under the terms of the GNU %s, part %d line %d\n" % (TEXT, folder, line))
        else:
            lines.append("some other words on line %d of part %d\n" % (line, folder))
    return "".join(lines).encode()


FILES = {"/part%03d/copying.txt" % n: contents(n) for n in range(FOLDERS)}
FOLDER_NAMES = ["part%03d" % n for n in range(FOLDERS)]


def is_folder(path):
    return path == "/" or path[1:] in FOLDER_NAMES


class SlowFs(fuse.Fuse):
    def getattr(self, path):
        if is_folder(path):
            return Status(stat.S_IFDIR | 0o755, 4096, 2)
        if path in FILES:
            return Status(stat.S_IFREG | 0o644, len(FILES[path]))
        return -errno.ENOENT

    def readdir(self, path, offset):
        if path == "/":
            names, kind = FOLDER_NAMES, stat.S_IFDIR
        else:
            time.sleep(STEP)
            names, kind = ["copying.txt"], stat.S_IFREG
        yield fuse.Direntry(".", type=stat.S_IFDIR >> 12)
        yield fuse.Direntry("..", type=stat.S_IFDIR >> 12)
        for name in names:
            yield fuse.Direntry(name, type=kind >> 12)

    def open(self, path, flags):
        if path not in FILES:
            return -errno.ENOENT
        return -errno.EROFS if flags & 3 else 0

    def read(self, path, size, offset, *rest):
        if path not in FILES:
            return -errno.ENOENT
        return FILES[path][offset:offset + size]


def main():
    serve(SlowFs, __doc__)


if __name__ == "__main__":
    main()
