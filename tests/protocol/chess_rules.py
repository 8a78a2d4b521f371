"""The rules of chess, written independently of the engine, for tests that
check what the engine prints (a principal variation, a move) is legal.

A position is a dict: "board" maps squares (0 = a1 .. 63 = h8) to piece
letters (upper case White), "white" is True when White is to move,
"castling" a string of KQkq letters, "ep" the en-passant square or None.
Moves are coordinate texts as UCI writes them (e2e4, e7e8q, e1g1).
"""

KNIGHT = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP = [(1, 1), (1, -1), (-1, 1), (-1, -1)]


def square(name):
    return (ord(name[0]) - ord("a")) + 8 * (int(name[1]) - 1)


def name(sq):
    return "abcdefgh"[sq % 8] + str(sq // 8 + 1)


def parse_fen(fen):
    fields = fen.split()
    board = {}
    for row, text in enumerate(fields[0].split("/")):
        file = 0
        for c in text:
            if c.isdigit():
                file += int(c)
            else:
                board[file + 8 * (7 - row)] = c
                file += 1
    ep = fields[3] if len(fields) > 3 else "-"
    return {"board": board, "white": fields[1] == "w",
            "castling": "" if len(fields) < 3 or fields[2] == "-" else fields[2],
            "ep": None if ep == "-" else square(ep)}


def own(piece, white):
    return piece is not None and piece.isupper() == white


def step(sq, df, dr):
    file, rank = sq % 8 + df, sq // 8 + dr
    return file + 8 * rank if 0 <= file < 8 and 0 <= rank < 8 else None


def attacked(board, sq, by_white):
    """Is sq attacked by a piece of the given side?"""
    def is_piece(at, letters):
        p = board.get(at)
        return p is not None and p.isupper() == by_white and p.upper() in letters
    pawn_rank = -1 if by_white else 1   # an attacking pawn stands one rank behind
    for df in (-1, 1):
        at = step(sq, df, pawn_rank)
        if at is not None and is_piece(at, "P"):
            return True
    for df, dr in KNIGHT:
        at = step(sq, df, dr)
        if at is not None and is_piece(at, "N"):
            return True
    for df, dr in KING:
        at = step(sq, df, dr)
        if at is not None and is_piece(at, "K"):
            return True
    for directions, letters in ((ROOK, "RQ"), (BISHOP, "BQ")):
        for df, dr in directions:
            at = step(sq, df, dr)
            while at is not None:
                if at in board:
                    if is_piece(at, letters):
                        return True
                    break
                at = step(at, df, dr)
    return False


def king_square(board, white):
    for sq, p in board.items():
        if p == ("K" if white else "k"):
            return sq
    return None


def pseudo_moves(pos):
    board, white = pos["board"], pos["white"]
    moves = []
    for sq, p in list(board.items()):
        if not own(p, white):
            continue
        kind = p.upper()
        if kind == "P":
            forward = 1 if white else -1
            last = 7 if white else 0
            start = 1 if white else 6
            ahead = step(sq, 0, forward)
            targets = []
            if ahead is not None and ahead not in board:
                targets.append(ahead)
                two = step(ahead, 0, forward)
                if sq // 8 == start and two not in board:
                    targets.append(two)
            for df in (-1, 1):
                at = step(sq, df, forward)
                if at is not None and ((at in board and not own(board[at], white)) or at == pos["ep"]):
                    targets.append(at)
            for to in targets:
                if to // 8 == last:
                    moves.extend(name(sq) + name(to) + promo for promo in "qrbn")
                else:
                    moves.append(name(sq) + name(to))
        elif kind in "NK":
            for df, dr in KNIGHT if kind == "N" else KING:
                at = step(sq, df, dr)
                if at is not None and not own(board.get(at), white):
                    moves.append(name(sq) + name(at))
        else:
            directions = {"R": ROOK, "B": BISHOP, "Q": ROOK + BISHOP}[kind]
            for df, dr in directions:
                at = step(sq, df, dr)
                while at is not None:
                    if own(board.get(at), white):
                        break
                    moves.append(name(sq) + name(at))
                    if at in board:
                        break
                    at = step(at, df, dr)
    # Castling: rights, empty squares between, and no attacked square on the king's way.
    home = 0 if white else 56
    king, rook = ("K", "R") if white else ("k", "r")
    if board.get(home + 4) == king and not attacked(board, home + 4, not white):
        for right, rook_sq, between, path in (("K", 7, (5, 6), (5, 6)), ("Q", 0, (1, 2, 3), (3, 2))):
            letter = right if white else right.lower()
            if letter in pos["castling"] and board.get(home + rook_sq) == rook and \
                    all(home + b not in board for b in between) and \
                    not any(attacked(board, home + s, not white) for s in path):
                moves.append(name(home + 4) + name(home + path[-1]))
    return moves


def play(pos, move):
    """The position after move (which must be pseudo-legal)."""
    board = dict(pos["board"])
    white = pos["white"]
    frm, to = square(move[0:2]), square(move[2:4])
    piece = board.pop(frm)
    if piece.upper() == "P" and to == pos["ep"] and to not in board:
        board.pop(to + (-8 if white else 8), None)
    if piece.upper() == "K" and abs(to - frm) == 2:
        rook_from, rook_to = (frm + 3, frm + 1) if to > frm else (frm - 4, frm - 1)
        board[rook_to] = board.pop(rook_from)
    if len(move) > 4:
        piece = move[4].upper() if white else move[4].lower()
    board[to] = piece
    castling = pos["castling"]
    for sq, letters in ((4, "KQ"), (60, "kq"), (0, "Q"), (7, "K"), (56, "q"), (63, "k")):
        if frm == sq or to == sq:
            castling = "".join(c for c in castling if c not in letters)
    ep = None
    if piece.upper() == "P" and abs(to - frm) == 16:
        ep = (frm + to) // 2
    return {"board": board, "white": not white, "castling": castling, "ep": ep}


def legal_moves(pos):
    result = []
    for move in pseudo_moves(pos):
        after = play(pos, move)
        king = king_square(after["board"], pos["white"])
        if king is not None and not attacked(after["board"], king, not pos["white"]):
            result.append(move)
    return result


def is_checkmate(pos):
    king = king_square(pos["board"], pos["white"])
    return not legal_moves(pos) and attacked(pos["board"], king, not pos["white"])


def illegal_step(fen, moves):
    """The index of the first move of the line that is not legal, or None."""
    pos = parse_fen(fen)
    for i, move in enumerate(moves):
        if move.lower() not in legal_moves(pos):
            return i
        pos = play(pos, move.lower())
    return None
