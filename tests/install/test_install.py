"""An installed engine finds its data wherever it is started.

    python3 test_install.py --build-dir BUILD --cmake CMAKE --cpack CPACK [unittest options]

The build is installed into a temporary prefix (cmake --install) and packed
into a Debian package and a .tar.gz (cpack, from the build's own package
configuration, into a temporary folder). Each program is then started from an
empty folder of its own, as GUIs that do not set a working directory start
it, and must play a book move from the start position and score a drawn
king-and-pawn ending as 0: both need the data files installed beside it.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "protocol"))
import engine_session as es

DATA_FILES = ("KPK.qbb", "KPKP.qbb", "KPKQ.qbb", "KPPKP.qbb", "KPKR.qbb", "KPPK.qbb", "TestBook.qcb")
# Drawn with the KPK bitbase (the defending king holds the opposition);
# the evaluation without it is well above 0.
DRAWN_KPK = "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1"
ARGS = None


def run(*command, cwd=None):
    return subprocess.run(command, cwd=cwd, check=True, capture_output=True, text=True, timeout=300).stdout


def opening_reply(program, workdir):
    """The engine's last report and its move from the start position, over UCI."""
    with es.EngineSession(engine=program, workdir=workdir) as engine:
        engine.send("uci")
        engine.read_until(lambda t: t == "uciok")
        engine.send("position startpos", "go wtime 20000 btime 20000")
        lines = engine.read_until(lambda t: t.startswith("bestmove"), timeout=30.0)
        engine.send("quit")
        engine.wait_exit()
    reports = [t.split() for t in lines if t.startswith("info depth")]
    return reports[-1], lines[-1].split()[1]


def kpk_evaluation_and_a_logged_game(program, workdir):
    """The KPK evaluation over WinBoard; then a game ends, which the engine logs."""
    with es.EngineSession(engine=program, workdir=workdir) as engine:
        engine.send("xboard", "protover 2", "setboard " + DRAWN_KPK, "evaluate")
        found = [t for t in engine.ping(1) if t.startswith("Evaluation: ")]
        engine.send("new", "force", "e2e4", "e7e5", "result 1-0 {White wins}")
        engine.ping(2)
        engine.send("quit")
        engine.wait_exit()
    assert len(found) == 1, found
    return int(found[0].split()[1])


class DataBesideTheProgram(unittest.TestCase):
    """Checks shared by every way of installing the engine."""

    def assert_uses_its_data(self, program):
        with tempfile.TemporaryDirectory(prefix="quillon-elsewhere-") as elsewhere:
            report, move = opening_reply(program, elsewhere)
            # A book move comes with a depth-0 report of no nodes.
            self.assertEqual((report[2], report[report.index("nodes") + 1]), ("0", "0"),
                             "a book move, not a search: %r" % report)
            self.assertEqual(report[-1], move)
            self.assertEqual(kpk_evaluation_and_a_logged_game(program, elsewhere), 0, "the KPK bitbase was read")
            # The logs stay in the working directory.
            self.assertEqual(os.listdir(elsewhere), ["WinboardGames.pgn"])
            self.assertNotIn("WinboardGames.pgn", os.listdir(os.path.dirname(os.path.realpath(program))))

    def installed_programs(self, bin_dir):
        names = ["quillon"] + (["quillon32"] if os.path.lexists(os.path.join(bin_dir, "quillon32")) else [])
        return [os.path.join(bin_dir, name) for name in names]


def missing_data():
    return [n for n in DATA_FILES if not os.path.exists(os.path.join(ARGS.build_dir, n))]


class InstalledTree(DataBesideTheProgram):
    @classmethod
    def setUpClass(cls):
        if missing_data():
            raise unittest.SkipTest("data files not built: " + ", ".join(missing_data()))
        cls.root = tempfile.mkdtemp(prefix="quillon-install-")
        cls.prefix = os.path.join(cls.root, "prefix")
        run(ARGS.cmake, "--install", ARGS.build_dir, "--prefix", cls.prefix)
        # lib/quillon unless the build chose another folder.
        cls.program_dir = os.path.dirname(os.path.realpath(os.path.join(cls.prefix, "bin", "quillon")))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_layout(self):
        program_dir = self.program_dir
        self.assertTrue(program_dir.startswith(self.prefix + os.sep), program_dir)
        for name in ("engine64",) + DATA_FILES:
            self.assertTrue(os.path.isfile(os.path.join(program_dir, name)), name)
        for program in self.installed_programs(os.path.join(self.prefix, "bin")):
            # Relative links keep a moved or unpacked tree working.
            target = os.readlink(program)
            self.assertFalse(os.path.isabs(target), target)
            self.assertTrue(os.path.samefile(program, os.path.join(program_dir, os.path.basename(target))))
        for path in ("bin/quillon-bookmaker", "bin/quillon-bitbases", "share/man/man6/quillon.6",
                     "share/doc/quillon/README.md"):
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, path)), path)
        self.assertTrue(os.access(os.path.join(self.prefix, "bin/quillon-bookmaker"), os.X_OK))

    def test_links_on_the_path_find_the_data_from_an_empty_folder(self):
        programs = self.installed_programs(os.path.join(self.prefix, "bin"))
        for program in programs:
            with self.subTest(os.path.basename(program)):
                self.assert_uses_its_data(program)

    def test_program_copied_with_its_data_and_started_from_a_third_folder(self):
        copy = os.path.join(self.root, "copied")
        shutil.copytree(self.program_dir, copy)
        self.assert_uses_its_data(os.path.join(copy, "engine64"))
        # The working directory still comes first: an empty book there is
        # the book, so the engine searches its first move.
        with tempfile.TemporaryDirectory(prefix="quillon-own-book-") as workdir:
            open(os.path.join(workdir, "TestBook.qcb"), "wb").close()
            report, _ = opening_reply(os.path.join(copy, "engine64"), workdir)
            self.assertNotEqual(report[2], "0", "searched, not from the book: %r" % report)


class Packages(DataBesideTheProgram):
    @classmethod
    def setUpClass(cls):
        if missing_data():
            raise unittest.SkipTest("data files not built: " + ", ".join(missing_data()))
        for tool in ("dpkg-deb", "dpkg-shlibdeps"):
            if not shutil.which(tool):
                raise unittest.SkipTest(tool + " is not installed (package dpkg-dev)")
        cls.root = tempfile.mkdtemp(prefix="quillon-package-")
        out = os.path.join(cls.root, "out")
        run(ARGS.cpack, "--config", os.path.join(ARGS.build_dir, "CPackConfig.cmake"), "-G", "DEB;TGZ", "-B", out)
        cls.debs = glob.glob(os.path.join(out, "*.deb"))
        cls.archives = glob.glob(os.path.join(out, "*.tar.gz"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_debian_package_installs_a_quillon_that_finds_its_data(self):
        self.assertEqual(len(self.debs), 1, self.debs)
        deb = self.debs[0]
        fields = {name: run("dpkg-deb", "-f", deb, name).strip() for name in ("Package", "Architecture", "Depends")}
        self.assertEqual(fields["Package"], "quillon")
        self.assertEqual(fields["Architecture"], run("dpkg", "--print-architecture").strip())
        self.assertIn("libc6", fields["Depends"], "found by dpkg-shlibdeps")
        unpacked = os.path.join(self.root, "deb-root")
        run("dpkg-deb", "-x", deb, unpacked)
        self.assertTrue(os.path.isfile(os.path.join(unpacked, "usr/share/man/man6/quillon.6")))
        for program in self.installed_programs(os.path.join(unpacked, "usr", "bin")):
            with self.subTest(os.path.basename(program)):
                self.assert_uses_its_data(program)

    def test_archive_unpacks_to_a_tree_that_finds_its_data(self):
        self.assertEqual(len(self.archives), 1, self.archives)
        unpacked = os.path.join(self.root, "tgz-root")
        with tarfile.open(self.archives[0]) as archive:
            archive.extractall(unpacked)
        (top,) = os.listdir(unpacked)
        self.assert_uses_its_data(os.path.join(unpacked, top, "bin", "quillon"))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False)
    for option in ("--build-dir", "--cmake", "--cpack"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.build_dir = os.path.abspath(ARGS.build_dir)
    unittest.main(argv=[sys.argv[0]] + rest)
