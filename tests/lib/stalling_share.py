#!/usr/bin/python3
"""A network share that stops answering, for the tests: a read-only FUSE view of FOLDER at
MOUNT whose every call waits for as long as the file FLAG exists, as a share whose server
has gone quiet does. Runs in the foreground until the mount is taken away (fusermount3 -u).

Usage: stalling_share.py FOLDER MOUNT FLAG
"""
import errno
import os
import sys
import time

# Debian names the module fusepy; pip installs it as fuse.
try:
    from fusepy import FUSE, FuseOSError, Operations
except ImportError:
    from fuse import FUSE, FuseOSError, Operations


class StallingShare(Operations):
    def __init__(self, root, flag):
        self.root = root
        self.flag = flag

    def _wait(self):
        while os.path.exists(self.flag):
            time.sleep(0.05)

    def _real(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def _call(self, fn, *args):
        self._wait()
        try:
            return fn(*args)
        except OSError as e:
            raise FuseOSError(e.errno or errno.EIO)

    def getattr(self, path, fh=None):
        st = self._call(os.lstat, self._real(path))
        keys = ("st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime",
                "st_mtime", "st_ctime")
        return {k: getattr(st, k) for k in keys}

    def access(self, path, mode):
        if not self._call(os.access, self._real(path), mode):
            raise FuseOSError(errno.EACCES)

    def readdir(self, path, fh):
        return [".", ".."] + self._call(os.listdir, self._real(path))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return self._call(os.open, self._real(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        self._wait()
        os.lseek(fh, offset, os.SEEK_SET)
        return os.read(fh, size)

    def release(self, path, fh):
        os.close(fh)

    def statfs(self, path):
        st = self._call(os.statvfs, self._real(path))
        keys = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree",
                "f_files", "f_flag", "f_frsize", "f_namemax")
        return {k: getattr(st, k) for k in keys}


if __name__ == "__main__":
    folder, mount, flag = sys.argv[1:4]
    # Threads, so that the calls of one program waiting do not hold up another's check.
    FUSE(StallingShare(os.path.abspath(folder), os.path.abspath(flag)), mount,
         foreground=True, nothreads=False, ro=True, attr_timeout=0, entry_timeout=0)
