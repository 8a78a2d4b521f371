"""The 64-bit ARM program: cross-builds engine64 with the project's aarch64
toolchain file and talks to it under qemu-aarch64, as a GUI on an ARM board
would: both handshakes with a timed move each, bench beside the data files
with the very output of the native program, perft, quit.

    python3 arm64_session.py --source-dir SRC --work-dir DIR --native-engine PROGRAM
                             [unittest options]

The cross build leaves out the data files; bench takes the native build's
(those beside PROGRAM), since the signature depends on the bitbases.
"""
import argparse
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

TOOLCHAIN = "cmake/toolchains/aarch64-linux-gnu.cmake"
ARM_LIBRARY = "/usr/aarch64-linux-gnu/include/c++"
EMULATOR = ("qemu-aarch64", "-L", "/usr/aarch64-linux-gnu")
EM_AARCH64 = 183
MOVE_LINE = re.compile(r"^move (?=.{7}$)(?:[NBRQK]?[a-h][1-8][-x][a-h][1-8](?:=[QRBN])?\+?|O-O(?:-O)?) *$")
BESTMOVE = re.compile(r"^bestmove [a-h][1-8][a-h][1-8][qrbn]? ( ponder [a-h][1-8][a-h][1-8][qrbn]? |  )?$")

NATIVE = None


def cross_build(source_dir, work_dir):
    """Configures and builds the ARM engine64; returns its path."""
    build = os.path.join(work_dir, "build")
    subprocess.run(["cmake", "-S", source_dir, "-B", build, "-DQUILLON_DATA=OFF",
                    "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(source_dir, TOOLCHAIN)],
                   check=True, stdout=subprocess.DEVNULL, timeout=300)
    subprocess.run(["cmake", "--build", build, "-j2", "--target", "engine64"],
                   check=True, stdout=subprocess.DEVNULL, timeout=900)
    return os.path.join(build, "engine64")


def elf_machine(path):
    with open(path, "rb") as f:
        header = f.read(20)
    if header[:4] != b"\x7fELF" or header[5] != 1:
        return None
    return struct.unpack_from("<H", header, 18)[0]


def data_files():
    """The native build's bitbases and book."""
    folder = os.path.dirname(os.path.abspath(NATIVE))
    return sorted(glob.glob(os.path.join(folder, "*.qbb"))) + glob.glob(os.path.join(folder, "TestBook.qcb"))


def bench(command):
    """Output lines of a full bench, run in a folder of its own with the data files."""
    folder = tempfile.mkdtemp(prefix="quillon-bench-")
    try:
        for name in data_files():
            shutil.copy(name, folder)
        result = subprocess.run([*command, "bench"], cwd=folder, capture_output=True, text=True, timeout=900)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return result.returncode, result.stdout.splitlines()


def arm_session(args=()):
    return es.EngineSession(args=args, launcher=EMULATOR)


class ArmProgram(unittest.TestCase):
    def test_is_an_arm_program(self):
        self.assertEqual(elf_machine(es.engine_path()), EM_AARCH64)

    def test_winboard_handshake_and_a_timed_move(self):
        with arm_session() as engine:
            engine.send("xboard", "protover 2")
            lines = engine.read_until(lambda t: t == "feature done=1", timeout=60)
            self.assertIn('feature myname="Quillon 2.96 RV" name=1 setboard=1 ping=1 analyze=1 ', lines)
            engine.send("new", "level 0 1 0", "time 6000", "otim 6000", "post", "go")
            started = time.monotonic()
            lines = engine.read_until(lambda t: t.startswith("move "), timeout=30)
            self.assertRegex(lines[-1], MOVE_LINE)
            self.assertLess(time.monotonic() - started, 15.0, "the budget is about 1.3 s")
            self.assertTrue(any(re.match(r"^\d+ -?\d+ \d+ \d+ ", t) for t in lines), lines)
            self.assertEqual(engine.ping(3), [])
            engine.send("quit")
            self.assertEqual(engine.wait_exit(timeout=30), 0)

    def test_uci_handshake_and_a_timed_search(self):
        with arm_session() as engine:
            engine.send("uci")
            lines = engine.read_until(lambda t: t == "uciok", timeout=60)
            self.assertEqual(lines[0], "id name Quillon 2.96 RV")
            self.assertIn("option name Hash type spin default 24 min 2 max 196", lines)
            engine.send("position startpos moves e2e4", "go wtime 3000 btime 3000")
            started = time.monotonic()
            lines = engine.read_until(lambda t: t.startswith("bestmove"), timeout=30)
            self.assertRegex(lines[-1], BESTMOVE)
            self.assertLess(time.monotonic() - started, 10.0, "the budget is well under a second")
            self.assertTrue(any(t.startswith("info depth ") for t in lines), lines)
            engine.send("quit")
            self.assertEqual(engine.wait_exit(timeout=30), 0)

    def test_bench_searches_exactly_as_the_native_program(self):
        self.assertTrue(data_files(), "the native build has no data files beside " + NATIVE)
        arm = (*EMULATOR, os.path.abspath(es.engine_path()))
        with ThreadPoolExecutor(max_workers=2) as pool:
            ours, theirs = pool.map(bench, (arm, (os.path.abspath(NATIVE),)))
        self.assertEqual(ours[0], 0)
        self.assertEqual(theirs[0], 0)
        self.assertRegex(ours[1][-2], r"^Nodes searched: \d+$")
        # Every position's depth, score, node count and move, and the total;
        # only the speed differs.
        self.assertEqual(ours[1][:-1], theirs[1][:-1])
        self.assertRegex(ours[1][-1], r"^Nodes/second: \d+$")

    def test_perft_5(self):
        with arm_session(args=("perft", "5")) as engine:
            lines = []
            while True:
                raw = engine.read_line(timeout=120)
                if raw is None:
                    break
                lines.append(raw.decode().rstrip("\n"))
            self.assertEqual(engine.wait_exit(timeout=30), 0)
        self.assertEqual(lines[-1], "Nodes searched: 4865609")
        self.assertEqual(len(lines), 21, "twenty root moves and the total")


def main():
    global NATIVE
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--native-engine", required=True)
    args, rest = parser.parse_known_args()
    # The toolchain file takes GCC's cross compiler, or else clang with lld.
    compiler = shutil.which("aarch64-linux-gnu-g++") or (shutil.which("clang++") and shutil.which("ld.lld"))
    missing = [what for what, found in (("an ARM cross compiler", compiler),
                                        ("the ARM C++ library", os.path.isdir(ARM_LIBRARY)),
                                        (EMULATOR[0], shutil.which(EMULATOR[0]))) if not found]
    if missing:
        sys.exit("missing %s: tools/install-deps.sh test installs them" % ", ".join(missing))
    NATIVE = os.path.abspath(args.native_engine)
    work_dir = os.path.abspath(args.work_dir)
    os.makedirs(work_dir, exist_ok=True)
    program = cross_build(os.path.abspath(args.source_dir), work_dir)
    es.ARGS = argparse.Namespace(engine=program, build_dir=os.path.dirname(program))
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
