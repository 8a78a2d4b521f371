"""The bench mode: a fixed-depth search of built-in positions whose node total
is the engine's signature, the same run after run and on both builds."""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

POSITION_LINE = re.compile(r"^ ?(\d+) depth (\d+) score (-?\d+) nodes (\d+) best ([a-h][1-8][a-h][1-8][qrbn]?) $")
DEPTH = "5"


def run_bench(engine, *args):
    # In the build directory, beside the bitbases both builds read.
    result = subprocess.run([os.path.abspath(engine), "bench", *args], capture_output=True, text=True,
                            timeout=es.scaled(300), cwd=es.build_dir())
    return result.returncode, result.stdout.splitlines()


def sibling(engine):
    name = os.path.basename(engine)
    other = name.replace("64", "32") if "64" in name else name.replace("32", "64")
    return os.path.join(os.path.dirname(engine), other)


# The node total of a plain "bench" with the shipped bitbases beside the
# program: the signature of the search tree. Only a change meant to change the
# tree may change it, and its commit says so.
TREE_SIGNATURE = 50550033
BITBASES = ("KPK.qbb", "KPKP.qbb", "KPPK.qbb", "KPPKP.qbb", "KPKR.qbb", "KPKQ.qbb")


class Bench(unittest.TestCase):
    def test_the_tree_is_unchanged(self):
        missing = [name for name in BITBASES if not os.path.exists(os.path.join(es.build_dir(), name))]
        self.assertEqual(missing, [], "bench reads the shipped bitbases")
        status, lines = run_bench(es.engine_path())
        self.assertEqual(status, 0)
        self.assertEqual(lines[-2], "Nodes searched: %d" % TREE_SIGNATURE)

    def test_format_and_totals(self):
        status, lines = run_bench(es.engine_path(), DEPTH)
        self.assertEqual(status, 0)
        positions = [POSITION_LINE.match(t) for t in lines[:-2]]
        self.assertTrue(all(positions), lines)
        self.assertGreaterEqual(len(positions), 30)
        self.assertEqual([int(m.group(1)) for m in positions], list(range(1, len(positions) + 1)))
        self.assertTrue(all(m.group(2) == DEPTH for m in positions))
        total = sum(int(m.group(4)) for m in positions)
        self.assertEqual(lines[-2], "Nodes searched: %d" % total)
        self.assertRegex(lines[-1], r"^Nodes/second: \d+$")

    def test_signature_is_repeatable_and_the_same_on_both_builds(self):
        _, first = run_bench(es.engine_path(), DEPTH)
        _, again = run_bench(es.engine_path(), DEPTH)
        self.assertEqual(first[:-1], again[:-1])
        other = sibling(os.path.abspath(es.engine_path()))
        if not os.path.exists(other):
            self.skipTest("the other build is not there")
        _, theirs = run_bench(other, DEPTH)
        self.assertEqual(first[:-1], theirs[:-1], "every position searches alike on 32 and 64 bits")

    def test_mates_in_the_list_are_found(self):
        _, lines = run_bench(es.engine_path(), "3")
        found = {int(m.group(1)): (int(m.group(3)), m.group(5))
                 for m in (POSITION_LINE.match(t) for t in lines) if m}
        # Scholar's mate, the back-rank mate.
        self.assertEqual(found[8], (9997, "h5f7"))
        self.assertEqual(found[19], (9997, "a1a8"))

    def test_bad_depths_are_refused(self):
        for depth in ("0", "31", "x", "5x", "-3"):
            status, lines = run_bench(es.engine_path(), depth)
            self.assertNotEqual(status, 0, depth)
            self.assertEqual(lines, [], depth)


if __name__ == "__main__":
    es.main()
