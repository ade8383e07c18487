# SPDX-License-Identifier: GPL-3.0-or-later
"""What the tests' FUSE file systems (fault_fs.py, slow_fs.py) share: the
status of an entry (a kind and mode, a size, owned by root, one time for
all), and how a file system is served."""
import time

import fuse

fuse.fuse_python_api = (0, 2)

STARTED = int(time.time())


class Status(fuse.Stat):
    def __init__(self, mode, size, links=1):
        self.st_mode = mode
        self.st_ino = 0
        self.st_dev = 0
        self.st_nlink = links
        self.st_uid = 0
        self.st_gid = 0
        self.st_size = size
        self.st_atime = self.st_mtime = self.st_ctime = STARTED


def serve(file_system, usage):
    """Mounts an instance of the fuse.Fuse class file_system where the
    command line says, and serves it until it is unmounted."""
    server = file_system(version="%prog " + fuse.__version__, usage=usage,
                         dash_s_do="setsingle")
    server.multithreaded = True
    server.parse(errex=1)
    server.main()
