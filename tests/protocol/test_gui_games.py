"""Complete games under a real GUI: xboard (no window, under Xvfb) against
phalanx, with the engine in WinBoard mode and in UCI mode through polyglot.
Fails on any illegal move, time forfeit, crash or unfinished game."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

XBOARD = "/usr/games/xboard"
PHALANX = "/usr/games/phalanx"
POLYGLOT = "/usr/games/polyglot"
ENGINE_NAME = "Quillon"
DATA_FILES = ("TestBook.qcb", "KPK.qbb", "KPKP.qbb", "KPPK.qbb", "KPPKP.qbb", "KPKR.qbb", "KPKQ.qbb")
# Result comments that mean a game did not end on the board.
TROUBLE = re.compile(r"illegal|crash|exit|disconnect|stall|abort|forfeit|false|error|unfinished", re.I)
ON_TIME = re.compile(r"(White|Black) wins on time", re.I)


def parse_games(text):
    games = []
    for block in re.split(r"\n(?=\[Event )", text.strip()):
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', block, re.M))
        moves = block.split("\n\n", 1)[1] if "\n\n" in block else ""
        comments = re.findall(r"\{([^}]*)\}", moves)
        games.append((tags, comments[-1] if comments else "", moves))
    return games


class GuiGamesTest(unittest.TestCase):
    def setUp(self):
        for tool in (XBOARD, PHALANX, POLYGLOT, shutil.which("xvfb-run")):
            self.assertTrue(tool and os.path.exists(tool), "missing tool %s (installed by .ci/run)" % tool)
        self.work = tempfile.mkdtemp(prefix="quillon-gui-")
        self.engine_dir = os.path.join(self.work, "quillon")
        self.opponent_dir = os.path.join(self.work, "phalanx")
        os.makedirs(self.engine_dir)
        os.makedirs(self.opponent_dir)
        for name in DATA_FILES:
            path = os.path.join(es.build_dir(), name)
            if os.path.exists(path):
                shutil.copy(path, self.engine_dir)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def play(self, first, first_options, games=2, ponder=False, timeout=600):
        pgn = os.path.join(self.work, "games.pgn")
        command = ["xvfb-run", "-a", XBOARD, "-noGUI", "-xexit", "-ponder" if ponder else "-xponder",
                   "-autoflag", "-fcp", first, "-fd", self.engine_dir, *first_options,
                   "-scp", PHALANX + " -l- -r0", "-sd", self.opponent_dir,
                   "-tc", "0:10", "-inc", "0", "-mg", str(games), "-sgf", pgn]
        subprocess.run(command, cwd=self.work, timeout=timeout, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        self.assertTrue(os.path.exists(pgn), "xboard saved no games")
        with open(pgn, errors="replace") as handle:
            played = parse_games(handle.read())
        self.assertEqual(len(played), games, "every game is finished and saved")
        for tags, comment, moves in played:
            where = "%s vs %s: %s {%s}" % (tags.get("White"), tags.get("Black"), tags.get("Result"), comment)
            self.assertIn(tags.get("Result"), ("1-0", "0-1", "1/2-1/2"), where)
            self.assertNotRegex(comment, TROUBLE, where)
            flag = ON_TIME.search(comment)
            if flag:
                loser = "Black" if flag.group(1) == "White" else "White"
                self.assertNotIn(ENGINE_NAME, tags.get(loser, ""), "our engine lost on time: " + where)
            self.assertTrue(ENGINE_NAME in tags.get("White", "") + tags.get("Black", ""), where)
        return played

    def test_winboard_games(self):
        self.play(os.path.abspath(es.engine_path()), [])

    def test_uci_games_through_polyglot(self):
        adapter = "%s -noini -ec %s -ed %s -log false" % (POLYGLOT, os.path.abspath(es.engine_path()),
                                                          self.engine_dir)
        self.play(adapter, [])

    def test_winboard_games_with_pondering(self):
        # Both sides ponder; phalanx copes with it.
        self.play(os.path.abspath(es.engine_path()), [], games=1, ponder=True)


if __name__ == "__main__":
    es.main()
