#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A FUSE file system that fails the way a sick disk or a hung server does.

Usage: fault_fs.py MOUNT_POINT -f   (the tests start it and unmount it)

Environment:
  FAULT_FS_LOG      a file outside the mount: one line per opendir/readdir,
                    "opendir /b-hang", so a test can tell what was touched
  FAULT_FS_RELEASE  a path outside the mount: the hung folder answers once it
                    exists (and after 120 seconds in any case, so that a mount
                    left behind does not hang for ever)

Layout, in the order readdir gives it:
  /bad.txt      512 KiB of numbered lines, every 1000th holding "needle";
                reads from 256 KiB on fail with EIO
  /dead.txt     every read fails with EIO
  /ok.txt       "needle\\n"
  /a/           its readdir takes 2 seconds
  /a/slow.txt   1 MiB, "needle" on its first line; each read takes 0.2 s
  /b-hang/      opendir and readdir hang until released
  /b-hang/x.txt "needle\\n"
  /r-hang/      a plain folder
  /r-hang/stuck.txt  1 MiB; its first read gives "needle\\nline 2\\n", so a
                frame of context is under way when every later read hangs
                until released (each logged first: "read /r-hang/stuck.txt")
"""
import errno
import os
import stat
import sys
import threading
import time

import fuse
from fuse_support import Status, serve


FAIL_FROM = 256 * 1024


def numbered_lines(size):
    lines = []
    total = 0
    number = 1
    while total < size:
        line = "line %06d%s\n" % (number, " needle" if number % 1000 == 1 else "")
        lines.append(line)
        total += len(line)
        number += 1
    return "".join(lines).encode()[:size]


BAD = numbered_lines(512 * 1024)
SLOW_SIZE = 1024 * 1024
STUCK_HEAD = b"needle\nline 2\n"
FILES = {"/bad.txt": len(BAD), "/dead.txt": 4096, "/ok.txt": 7, "/a/slow.txt": SLOW_SIZE,
         "/b-hang/x.txt": 7, "/r-hang/stuck.txt": SLOW_SIZE}
FOLDERS = {"/": ["bad.txt", "dead.txt", "ok.txt", "a", "b-hang", "r-hang"], "/a": ["slow.txt"],
           "/b-hang": ["x.txt"], "/r-hang": ["stuck.txt"]}


def log(what, path):
    name = os.environ.get("FAULT_FS_LOG")
    if name:
        with open(name, "a") as out:
            out.write("%s %s\n" % (what, path))


def hang(path):
    release = os.environ.get("FAULT_FS_RELEASE", "")
    deadline = time.time() + 120
    while time.time() < deadline and not (release and os.path.exists(release)):
        time.sleep(0.05)


class FaultFs(fuse.Fuse):
    def getattr(self, path):
        if path in FOLDERS:
            return Status(stat.S_IFDIR | 0o755, 4096, 2)
        if path in FILES:
            return Status(stat.S_IFREG | 0o644, FILES[path])
        return -errno.ENOENT

    def opendir(self, path):
        log("opendir", path)
        if path == "/b-hang":
            hang(path)
        return 0 if path in FOLDERS else -errno.ENOENT

    def readdir(self, path, offset):
        log("readdir", path)
        if path == "/b-hang":
            hang(path)
        if path == "/a":
            time.sleep(2)
        for name in [".", ".."] + FOLDERS.get(path, []):
            child = (path.rstrip("/") + "/" + name) if name not in (".", "..") else path
            kind = stat.S_IFDIR if child in FOLDERS else stat.S_IFREG
            yield fuse.Direntry(name, type=kind >> 12)

    def open(self, path, flags):
        if path not in FILES:
            return -errno.ENOENT
        if flags & (os.O_WRONLY | os.O_RDWR):
            return -errno.EROFS
        # Every read reaches us, so a failure strikes where it is placed.
        return fuse.FuseFileInfo(direct_io=True, keep=False)

    def read(self, path, size, offset, *rest):
        if path == "/bad.txt":
            if offset + size > FAIL_FROM:
                if offset >= FAIL_FROM:
                    return -errno.EIO
                size = FAIL_FROM - offset
            return BAD[offset:offset + size]
        if path == "/dead.txt":
            return -errno.EIO
        if path == "/r-hang/stuck.txt":
            if offset < len(STUCK_HEAD):
                return STUCK_HEAD[offset:offset + size]
            log("read", path)
            hang(path)
            return b""
        if path in ("/ok.txt", "/b-hang/x.txt"):
            return b"needle\n"[offset:offset + size]
        if path == "/a/slow.txt":
            time.sleep(0.2)
            if offset >= SLOW_SIZE:
                return b""
            size = min(size, SLOW_SIZE - offset)
            head = b"needle\n" if offset == 0 else b""
            return (head + b"x" * size)[:size]
        return -errno.ENOENT


def main():
    serve(FaultFs, __doc__)


if __name__ == "__main__":
    main()
