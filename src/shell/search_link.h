#pragma once
// The shell's side of the search hooks: how the search's reports, its commit
// and the engine's answer reach the front end.

// Fills in the search hooks (start-up, before the search thread exists).
void connectSearchToShell();
