"""The 64-bit ARM program: cross-builds engine64 with the project's aarch64
toolchain file and talks to it under qemu-aarch64, as a GUI on an ARM board
would: both handshakes with a timed move each, bench beside the data files
with the very output of the native program, perft, quit. The build's package
target must give an arm64 .deb and .tar.gz whose program finds its data.

    python3 arm64_session.py --source-dir SRC --work-dir DIR --native-engine PROGRAM
                             [unittest options]

The cross build leaves out the data files; bench and the packages take the
native build's (those beside PROGRAM), since the signature depends on the
bitbases.
"""
import argparse
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(__file__))
import emulated_checks as checks
import engine_session as es

TOOLCHAIN = "cmake/toolchains/aarch64-linux-gnu.cmake"
ARM_LIBRARY = "/usr/aarch64-linux-gnu/include/c++"
EMULATOR = ("qemu-aarch64", "-L", "/usr/aarch64-linux-gnu")
EM_AARCH64 = 183

NATIVE = None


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


def evaluation_and_opening_report(program, workdir):
    with es.EngineSession(engine=program, workdir=workdir, launcher=EMULATOR) as engine:
        evaluation, report, _ = checks.kpk_evaluation_and_opening_report(engine, first_answer_seconds=60)
    return evaluation, report


class ArmProgram(unittest.TestCase):
    def test_is_an_arm_program(self):
        self.assertEqual(elf_machine(es.engine_path()), EM_AARCH64)

    def test_winboard_handshake_and_a_timed_move(self):
        with arm_session() as engine:
            checks.winboard_handshake_and_timed_move(self, engine, first_answer_seconds=60)

    def test_uci_handshake_and_a_timed_search(self):
        with arm_session() as engine:
            checks.uci_handshake_and_timed_search(self, engine, first_answer_seconds=60)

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

    def test_package_target_gives_an_arm64_deb_and_tarball(self):
        build = os.path.dirname(os.path.abspath(es.engine_path()))
        self.assertTrue(data_files(), "the native build has no data files beside " + NATIVE)
        for name in data_files():
            shutil.copy(name, build)
        subprocess.run(["cmake", "--build", build, "--target", "package"], check=True,
                       stdout=subprocess.DEVNULL, timeout=600)
        debs = glob.glob(os.path.join(build, "quillon_*_arm64.deb"))
        tarballs = glob.glob(os.path.join(build, "quillon-*-linux-arm64.tar.gz"))
        self.assertEqual((len(debs), len(tarballs)), (1, 1), os.listdir(build))
        fields = subprocess.run(["dpkg-deb", "-f", debs[0], "Architecture", "Depends"], check=True,
                                capture_output=True, text=True).stdout
        self.assertIn("Architecture: arm64\n", fields)
        # dpkg-shlibdeps cannot read an ARM program here; the versions come
        # from its own version needs instead.
        depends = dict(re.findall(r"([a-z0-9.+-]+) \(>= ([0-9.]+)\)", fields))
        self.assertEqual(sorted(depends), ["libc6", "libgcc-s1", "libstdc++6"], fields)
        with tempfile.TemporaryDirectory(prefix="quillon-arm-root-") as root, \
                tempfile.TemporaryDirectory(prefix="quillon-arm-cwd-") as elsewhere:
            subprocess.run(["dpkg-deb", "-x", debs[0], os.path.join(root, "deb")], check=True)
            with tarfile.open(tarballs[0]) as archive:
                archive.extractall(os.path.join(root, "tar"))
            programs = [os.path.join(root, "deb", "usr", "bin", "quillon")]
            programs += glob.glob(os.path.join(root, "tar", "quillon-*", "bin", "quillon"))
            self.assertEqual(len(programs), 2, programs)
            for program in programs:
                self.assertEqual(elf_machine(os.path.realpath(program)), EM_AARCH64, program)
                evaluation, report = evaluation_and_opening_report(program, elsewhere)
                self.assertEqual(evaluation, ["Evaluation: 0"], "the KPK bitbase beside " + program)
                self.assertEqual((report[0], report[3]), ("0", "0"), "a book move: %r" % report)

    def test_perft_5(self):
        with arm_session(args=("perft", "5")) as engine:
            checks.perft_5(self, engine)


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
    program = checks.cross_build(os.path.abspath(args.source_dir), work_dir, TOOLCHAIN, "engine64", 900)
    es.ARGS = argparse.Namespace(engine=program, build_dir=os.path.dirname(program))
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
