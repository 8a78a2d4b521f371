"""Drives a real engine binary over pipes, as a chess GUI does.

Each session owns a temporary working directory (the engine reads its data
files and writes its logs there) and never blocks forever: every read has a
time-out and a session that outlives its test is killed. The engine also
reads data files from the folder that holds it, and the build folder has them
all: a session therefore runs a copy of the program kept in a folder of its
own, so that the data a test copies into the working directory is all it sees.

Every answer window a test gives (a read's time-out, a wait for the program
to exit, a bound on how long an answer took) is written for the release
build on an idle machine and stretched by the time scale of the program under
test: a sanitizer build answers many times more slowly, and a small CI machine
shares its cores with other work. QUILLON_TIME_SCALE=N sets the factor by
hand (an emulator, a very slow machine).
"""
import argparse
import atexit
import functools
import mmap
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest


def parse_args():
    """Reads --engine and --build-dir; leaves the rest for unittest."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--build-dir", default=None)
    args, rest = parser.parse_known_args()
    return args, [sys.argv[0]] + rest


ARGS = None


def engine_path():
    return ARGS.engine


_program_copies = {}


def isolated_program(path):
    """A copy of the program at path, alone in a temporary folder (made once per script)."""
    path = os.path.abspath(path)
    if path not in _program_copies:
        folder = tempfile.mkdtemp(prefix="quillon-program-")
        atexit.register(shutil.rmtree, folder, True)
        _program_copies[path] = shutil.copy2(path, folder)
    return _program_copies[path]


def build_dir():
    return ARGS.build_dir or os.path.dirname(os.path.abspath(ARGS.engine))


# A symbol of each sanitizer's run-time library, and how many times the
# release build's answer windows that build needs on a loaded two-core machine.
SANITIZER_SCALES = ((b"__tsan_init", 10.0), (b"__asan_init", 4.0), (b"__ubsan_handle_", 3.0))


@functools.lru_cache(maxsize=None)
def time_scale(program):
    """The factor for every answer window of the given program (a path)."""
    override = os.environ.get("QUILLON_TIME_SCALE")
    if override:
        return float(override)
    try:
        with open(program, "rb") as binary, mmap.mmap(binary.fileno(), 0, access=mmap.ACCESS_READ) as data:
            for marker, scale in SANITIZER_SCALES:
                if data.find(marker) >= 0:
                    return scale
    except (OSError, ValueError):
        pass
    return 1.0


def scaled(seconds):
    """An answer window of the program under test (--engine)."""
    return seconds * time_scale(os.path.abspath(engine_path()))


class EngineSession:
    """launcher: words before the program (an emulator such as wine); env: its
    environment; crlf: the program ends its lines with a carriage return and a
    line feed, which read_line turns into a bare line feed after checking it."""

    def __init__(self, engine=None, args=(), workdir=None, data_files=(), launcher=(), env=None, crlf=False):
        self.crlf = crlf
        self.time_scale = time_scale(os.path.abspath(engine or engine_path()))
        program = os.path.abspath(engine or isolated_program(engine_path()))
        self.owns_dir = workdir is None
        self.workdir = workdir or tempfile.mkdtemp(prefix="quillon-")
        for name in data_files:
            shutil.copy(os.path.join(build_dir(), name), self.workdir)
        # Diagnostics go to a file beside the session, so a chatty program
        # (a sanitizer build) can never block on a full pipe.
        self.stderr_file = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            [*launcher, program, *args],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr_file,
            cwd=self.workdir, env=env)
        self.lines = queue.Queue()
        self.transcript = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in iter(self.proc.stdout.readline, b""):
            self.lines.put(raw)
        self.lines.put(None)

    def send(self, *lines):
        for line in lines:
            data = line if isinstance(line, bytes) else (line + "\n").encode()
            self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def close_input(self):
        self.proc.stdin.close()

    def read_line(self, timeout=20.0):
        """The next output line as bytes (line end included); None at end of
        output. The time-out is scaled for the program."""
        return self._read_line_within(timeout * self.time_scale)

    def _read_line_within(self, timeout):
        try:
            raw = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("no output within %.1f s; transcript so far:\n%s"
                                 % (timeout, b"".join(self.transcript).decode(errors="replace")))
        if raw is not None:
            self.transcript.append(raw)
            if self.crlf:
                if not raw.endswith(b"\r\n"):
                    raise AssertionError("line without a carriage return: %r" % raw)
                raw = raw[:-2] + b"\n"
        return raw

    def read_until(self, predicate, timeout=30.0):
        """Reads lines until predicate(text) holds; returns all lines read (text,
        without line end). The time-out is scaled for the program."""
        deadline = time.monotonic() + timeout * self.time_scale
        seen = []
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError("condition not met; lines seen:\n" + "\n".join(seen))
            raw = self._read_line_within(remaining)
            if raw is None:
                raise AssertionError("engine ended output; lines seen:\n" + "\n".join(seen))
            text = raw.decode(errors="replace").rstrip("\n")
            seen.append(text)
            if predicate(text):
                return seen

    def expect_silence(self, seconds=0.5):
        """Asserts that nothing is printed for the given time (not scaled: a
        slower program can only make a wrong line come later)."""
        try:
            raw = self.lines.get(timeout=seconds)
        except queue.Empty:
            return
        raise AssertionError("unexpected output: %r" % raw)

    def ping(self, n=1, timeout=30.0):
        """WinBoard round trip: everything printed before "pong n"."""
        self.send("ping %d" % n)
        return self.read_until(lambda t: t == "pong %d" % n, timeout)[:-1]

    def wait_exit(self, timeout=10.0):
        return self.proc.wait(timeout=timeout * self.time_scale)

    def stderr_text(self):
        self.stderr_file.seek(0)
        return self.stderr_file.read().decode(errors="replace")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for stream in (self.proc.stdin, self.proc.stdout):
            try:
                stream.close()
            except OSError:
                pass
        if self.owns_dir:
            shutil.rmtree(self.workdir, ignore_errors=True)
        diagnostics = self.stderr_text()
        self.stderr_file.close()
        if "ThreadSanitizer" in diagnostics:
            raise AssertionError("the program reported a data race:\n" + diagnostics[:4000])
        if "AddressSanitizer" in diagnostics or "runtime error:" in diagnostics:
            raise AssertionError("the program reported a memory error or undefined behaviour:\n"
                                 + diagnostics[:4000])

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def uci_session():
    """A new engine that has finished its UCI handshake."""
    engine = EngineSession()
    engine.send("uci")
    engine.read_until(lambda t: t == "uciok")
    return engine


def winboard_session():
    """A new engine that has finished its WinBoard protocol 2 handshake."""
    engine = EngineSession()
    engine.send("xboard", "protover 2")
    engine.read_until(lambda t: t == "feature done=1")
    return engine


def main():
    """Entry point for a test script: python3 test_x.py --engine PATH [--build-dir DIR]."""
    global ARGS
    ARGS, argv = parse_args()
    unittest.main(module="__main__", argv=argv)
