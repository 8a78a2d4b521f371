#pragma once
// Pawn-structure cache (entry layout and evaluation live with the pawn terms).
void clearPawnHash();
