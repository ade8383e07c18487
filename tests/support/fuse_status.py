# SPDX-License-Identifier: GPL-3.0-or-later
"""The status of an entry of the tests' FUSE file systems (fault_fs.py,
slow_fs.py): a kind and mode, a size, owned by root, one time for all."""
import time

import fuse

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
