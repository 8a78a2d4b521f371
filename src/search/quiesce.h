#pragma once
// Captures and check replies below the horizon; negamax form, side to move's view.
int quiesce(int side, int alpha, int beta, int ply);
