"""The rules of chess moves, enough to tell whether a move the engine prints is
legal: a board from FEN, the legal moves in coordinate form ("e2e4",
"e7e8q", castling as the king's step) and playing them."""

FILES = "abcdefgh"
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KNIGHT = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP = [(1, 1), (1, -1), (-1, 1), (-1, -1)]


def square(name):
    return FILES.index(name[0]), int(name[1]) - 1


def name(file, rank):
    return FILES[file] + str(rank + 1)


class Board:
    def __init__(self, fen=START):
        fields = fen.split()
        self.squares = {}
        for row, text in enumerate(fields[0].split("/")):
            file = 0
            for c in text:
                if c.isdigit():
                    file += int(c)
                else:
                    self.squares[(file, 7 - row)] = c
                    file += 1
        self.white = fields[1] == "w"
        self.castling = "" if len(fields) < 3 or fields[2] == "-" else fields[2]
        self.ep = None if len(fields) < 4 or fields[3] == "-" else square(fields[3])

    def copy(self):
        other = Board.__new__(Board)
        other.squares = dict(self.squares)
        other.white, other.castling, other.ep = self.white, self.castling, self.ep
        return other

    def own(self, piece, white):
        return piece is not None and piece.isupper() == white

    def attacked(self, target, by_white):
        """Whether the side by_white attacks the square."""
        tf, tr = target
        for df, dr in KNIGHT:
            p = self.squares.get((tf + df, tr + dr))
            if p and self.own(p, by_white) and p.upper() == "N":
                return True
        for df, dr in KING:
            p = self.squares.get((tf + df, tr + dr))
            if p and self.own(p, by_white) and p.upper() == "K":
                return True
        pawn_rank = tr - 1 if by_white else tr + 1
        for df in (-1, 1):
            p = self.squares.get((tf + df, pawn_rank))
            if p and self.own(p, by_white) and p.upper() == "P":
                return True
        for directions, sliders in ((ROOK, "RQ"), (BISHOP, "BQ")):
            for df, dr in directions:
                f, r = tf + df, tr + dr
                while 0 <= f < 8 and 0 <= r < 8:
                    p = self.squares.get((f, r))
                    if p:
                        if self.own(p, by_white) and p.upper() in sliders:
                            return True
                        break
                    f, r = f + df, r + dr
        return False

    def king(self, white):
        for at, p in self.squares.items():
            if p == ("K" if white else "k"):
                return at
        return None

    def pseudo_moves(self):
        white = self.white
        for (f, r), p in list(self.squares.items()):
            if not self.own(p, white):
                continue
            kind = p.upper()
            if kind == "P":
                step = 1 if white else -1
                last = 7 if white else 0
                targets = []
                if (f, r + step) not in self.squares:
                    targets.append((f, r + step))
                    if r == (1 if white else 6) and (f, r + 2 * step) not in self.squares:
                        targets.append((f, r + 2 * step))
                for df in (-1, 1):
                    at = (f + df, r + step)
                    if at == self.ep or (at in self.squares and not self.own(self.squares[at], white)):
                        targets.append(at)
                for t in targets:
                    if not (0 <= t[0] < 8 and 0 <= t[1] < 8):
                        continue
                    if t[1] == last:
                        for promo in "qrbn":
                            yield name(f, r) + name(*t) + promo
                    else:
                        yield name(f, r) + name(*t)
                continue
            steps = {"N": KNIGHT, "K": KING}.get(kind)
            directions = {"R": ROOK, "B": BISHOP, "Q": ROOK + BISHOP}.get(kind)
            for df, dr in steps or directions:
                nf, nr = f + df, r + dr
                while 0 <= nf < 8 and 0 <= nr < 8:
                    q = self.squares.get((nf, nr))
                    if q and self.own(q, white):
                        break
                    yield name(f, r) + name(nf, nr)
                    if q or steps:
                        break
                    nf, nr = nf + df, nr + dr
        rank = 0 if white else 7
        king, rook = ("K", "R") if white else ("k", "r")
        if self.squares.get((4, rank)) == king and not self.attacked((4, rank), not white):
            if (("K" if white else "k") in self.castling and self.squares.get((7, rank)) == rook
                    and all((f, rank) not in self.squares for f in (5, 6))
                    and not any(self.attacked((f, rank), not white) for f in (5, 6))):
                yield name(4, rank) + name(6, rank)
            if (("Q" if white else "q") in self.castling and self.squares.get((0, rank)) == rook
                    and all((f, rank) not in self.squares for f in (1, 2, 3))
                    and not any(self.attacked((f, rank), not white) for f in (2, 3))):
                yield name(4, rank) + name(2, rank)

    def play(self, move):
        """Plays a coordinate move (assumed pseudo-legal) on a copy; returns the copy."""
        b = self.copy()
        fr, to = square(move[:2]), square(move[2:4])
        p = b.squares.pop(fr)
        if p.upper() == "P" and to == self.ep and to not in b.squares:
            b.squares.pop((to[0], fr[1]), None)
        if p.upper() == "K" and abs(to[0] - fr[0]) == 2:
            rook_from, rook_to = ((7, fr[1]), (5, fr[1])) if to[0] == 6 else ((0, fr[1]), (3, fr[1]))
            b.squares[rook_to] = b.squares.pop(rook_from)
        if len(move) > 4:
            p = move[4].upper() if self.white else move[4].lower()
        b.squares[to] = p
        b.ep = (fr[0], (fr[1] + to[1]) // 2) if p.upper() == "P" and abs(to[1] - fr[1]) == 2 else None
        lost = ""
        for at, rights in (((4, 0), "KQ"), ((4, 7), "kq"), ((7, 0), "K"), ((0, 0), "Q"), ((7, 7), "k"),
                           ((0, 7), "q")):
            if fr == at or to == at:
                lost += rights
        b.castling = "".join(c for c in b.castling if c not in lost)
        b.white = not self.white
        return b

    def legal_moves(self):
        moves = []
        for move in self.pseudo_moves():
            after = self.play(move)
            king = after.king(self.white)
            if king is not None and not after.attacked(king, after.white):
                moves.append(move)
        return moves

    def fen(self):
        rows = []
        for r in range(7, -1, -1):
            text, empty = "", 0
            for f in range(8):
                p = self.squares.get((f, r))
                if p:
                    text += (str(empty) if empty else "") + p
                    empty = 0
                else:
                    empty += 1
            rows.append(text + (str(empty) if empty else ""))
        ep = name(*self.ep) if self.ep else "-"
        return "%s %s %s %s 0 1" % ("/".join(rows), "w" if self.white else "b", self.castling or "-", ep)


def winboard_move(board, text):
    """The coordinate move a WinBoard move text ("Nc3-d5", "e7xd8Q+", "o-o")
    names in the position, or None when it names no legal move."""
    text = text.strip().rstrip("+#")
    legal = board.legal_moves()
    rank = "1" if board.white else "8"
    if text.lower() in ("o-o", "o-o-o"):
        move = ("e%sg%s" if text.lower() == "o-o" else "e%sc%s") % (rank, rank)
        return move if move in legal else None
    body = text.lstrip("KQRBN") if text[:1] in "KQRBN" else text
    body = body.replace("x", "").replace("-", "").replace("=", "")
    if len(body) < 4:
        return None
    move = body[:4] + body[4:].lower()
    if move in legal:
        return move
    # A promotion without its letter is a queen.
    return move + "q" if move + "q" in legal else None
