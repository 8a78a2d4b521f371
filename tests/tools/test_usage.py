"""Every tool and script of the checkout answers --help and refuses a bad
command line before doing anything, from any working directory.

    test_usage.py --source-dir DIR --build-dir DIR --program PATH...

The programs are the built tools; the scripts are found in the checkout
(bench/*.sh, bench/*.py, tools/*.sh, tools/*.py). Each runs in an empty
temporary directory, which must still be empty afterwards.
"""
import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

ARGS = None
TIMEOUT = 30


def scripts():
    source = ARGS.source_dir
    patterns = ("bench/*.sh", "bench/*.py", "tools/*.sh", "tools/*.py")
    return sorted(path for pattern in patterns for path in glob.glob(os.path.join(source, pattern)))


def commands():
    """(name, command words) for every tool and script."""
    found = [(os.path.basename(path), [path]) for path in ARGS.program]
    for path in scripts():
        interpreter = [sys.executable] if path.endswith(".py") else []
        found.append((os.path.basename(path), interpreter + [path]))
    return found


def run(words, *arguments):
    """Runs in a fresh empty directory; returns (status, stdout, stderr, files left there)."""
    with tempfile.TemporaryDirectory(prefix="quillon-usage-") as cwd:
        done = subprocess.run(words + list(arguments), cwd=cwd, capture_output=True, text=True,
                              timeout=TIMEOUT, stdin=subprocess.DEVNULL)
        return done.returncode, done.stdout, done.stderr, os.listdir(cwd)


class UsageTest(unittest.TestCase):
    def test_every_tool_and_script_is_covered(self):
        names = [name for name, _ in commands()]
        for expected in ("bookmaker", "bitbase_generator", "evalbench64", "bench_speed.sh", "startup_time.sh",
                         "install-deps.sh", "gauntlet.py", "book_lines_from_games.py"):
            self.assertIn(expected, names)

    def test_help_prints_the_usage_and_does_nothing_else(self):
        for name, words in commands():
            with self.subTest(name):
                status, out, err, left = run(words, "--help")
                self.assertEqual(status, 0, err)
                stem = os.path.splitext(name)[0]
                self.assertIn(stem, out, "the usage names the program")
                self.assertEqual(err, "")
                self.assertEqual(left, [], "nothing written to the working directory")

    def test_a_bad_command_line_gives_the_usage_and_fails(self):
        cases = [(name, words, ("--no-such-option",)) for name, words in commands()]
        # Those that cannot run without an argument.
        needs_argument = {"bookmaker", "speedup.sh", "install-deps.sh", "book_lines_from_games.py"}
        cases += [(name, words, ()) for name, words in commands() if name in needs_argument]
        for name, words, arguments in cases:
            with self.subTest(name, arguments=arguments):
                status, out, err, left = run(words, *arguments)
                self.assertNotEqual(status, 0)
                self.assertIn(os.path.splitext(name)[0], err, "the usage goes to standard error")
                self.assertEqual(out, "")
                self.assertEqual(left, [])

    def test_bad_values_are_refused_before_any_work(self):
        evalbench = [path for path in ARGS.program if os.path.basename(path).startswith("evalbench")]
        generator = [path for path in ARGS.program if os.path.basename(path) == "bitbase_generator"]
        cases = [([path], arguments) for path in evalbench for arguments in (("0",), ("x",), ("5", "6"))]
        cases += [([path], arguments) for path in generator for arguments in (("no-such-dir",), (".", "."))]
        self.assertTrue(cases)
        for words, arguments in cases:
            with self.subTest(os.path.basename(words[0]), arguments=arguments):
                status, _, err, left = run(words, *arguments)
                self.assertNotEqual(status, 0)
                self.assertTrue(err)
                self.assertEqual(left, [])

    def test_scripts_name_only_files_of_the_checkout(self):
        # Paths written relative to the script's own place must exist.
        for path in scripts():
            text = open(path).read()
            for named in re.findall(r"\.\./((?:src|tools|tests|data|bench)/[\w/.-]+\.\w+)", text):
                with self.subTest(os.path.basename(path), named=named):
                    self.assertTrue(os.path.exists(os.path.join(ARGS.source_dir, named)))

    def test_a_script_runs_from_an_unrelated_directory(self):
        script = os.path.join(ARGS.source_dir, "bench", "startup_time.sh")
        with tempfile.TemporaryDirectory(prefix="quillon-usage-") as cwd:
            done = subprocess.run([script, ARGS.build_dir], cwd=cwd, capture_output=True, text=True,
                                  timeout=120, stdin=subprocess.DEVNULL)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertRegex(done.stdout, r"all data files +\d+ ms")
            self.assertEqual(os.listdir(cwd), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--program", action="append", default=[])
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
