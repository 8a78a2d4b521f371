"""The Windows program: cross-builds engine64.exe with the project's mingw-w64
toolchain file and talks to it under wine, as WinBoard or a UCI GUI on Windows
would: both handshakes, perft, a timed search in each protocol, quit.

    python3 windows_session.py --source-dir SRC --work-dir DIR [unittest options]

The build leaves out the data files (their generators are the native build's
business); the program must run without them. Given --data-dir (the native
build, which made them), one more session puts the program and the data files
in a folder together, as the Windows zip does, and starts it from another.
"""
import argparse
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import emulated_checks as checks
import engine_session as es

TOOLCHAIN = "cmake/toolchains/mingw-w64-x86_64.cmake"
COMPILER = "x86_64-w64-mingw32-g++-posix"
WINE_CANDIDATES = ("wine64", "/usr/lib/wine/wine64")

WINE = None
WINE_ENV = None
DATA_DIR = None
DATA_FILES = ("KPK.qbb", "KPKP.qbb", "KPKQ.qbb", "KPPKP.qbb", "KPKR.qbb", "KPPK.qbb", "TestBook.qcb")


def find_wine():
    for name in WINE_CANDIDATES:
        path = shutil.which(name)
        if path:
            return path
    return None


def windows_session(args=()):
    return es.EngineSession(args=args, launcher=(WINE,), env=WINE_ENV, crlf=True)


class WindowsProgram(unittest.TestCase):
    def test_winboard_handshake_and_a_timed_move(self):
        # The first start of wine also sets up its prefix: be patient once.
        with windows_session() as engine:
            checks.winboard_handshake_and_timed_move(self, engine, first_answer_seconds=120)

    def test_uci_handshake_and_a_timed_search(self):
        with windows_session() as engine:
            checks.uci_handshake_and_timed_search(self, engine, first_answer_seconds=120)

    def test_data_files_beside_the_program_are_found_from_another_folder(self):
        if not DATA_DIR or not all(os.path.exists(os.path.join(DATA_DIR, n)) for n in DATA_FILES):
            self.skipTest("no data files from a native build")
        with tempfile.TemporaryDirectory(prefix="quillon-win-") as folder, \
                tempfile.TemporaryDirectory(prefix="quillon-win-cwd-") as elsewhere:
            program = shutil.copy(es.engine_path(), folder)
            for name in DATA_FILES:
                shutil.copy(os.path.join(DATA_DIR, name), folder)
            with es.EngineSession(engine=program, workdir=elsewhere, launcher=(WINE,), env=WINE_ENV,
                                  crlf=True) as engine:
                evaluation, report, status = checks.kpk_evaluation_and_opening_report(
                    engine, first_answer_seconds=120)
            self.assertIn("Evaluation: 0", evaluation)
            self.assertEqual((report[0], report[3]), ("0", "0"), "a book move: %r" % report)
            self.assertEqual(status, 0)

    def test_perft_5(self):
        with windows_session(args=("perft", "5")) as engine:
            checks.perft_5(self, engine)


def main():
    global WINE, WINE_ENV, DATA_DIR
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--data-dir", default=None)
    args, rest = parser.parse_known_args()
    DATA_DIR = args.data_dir
    WINE = find_wine()
    missing = [tool for tool, found in ((COMPILER, shutil.which(COMPILER)), ("wine64", WINE)) if not found]
    if missing:
        sys.exit("missing %s: tools/install-deps.sh test installs them" % ", ".join(missing))
    work_dir = os.path.abspath(args.work_dir)
    os.makedirs(work_dir, exist_ok=True)
    exe = checks.cross_build(os.path.abspath(args.source_dir), work_dir, TOOLCHAIN, "engine64.exe", 600)
    # A prefix of our own, without the .NET and browser add-ons wine would
    # offer to download, and without its debug chatter.
    WINE_ENV = dict(os.environ, WINEPREFIX=os.path.join(work_dir, "wine-prefix"), WINEDEBUG="-all",
                    WINEDLLOVERRIDES="mscoree,mshtml=")
    es.ARGS = argparse.Namespace(engine=exe, build_dir=os.path.dirname(exe))
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
