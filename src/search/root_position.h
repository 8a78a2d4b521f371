#pragma once
// Start-up step: the search's per-ply position stack and its working root
// position are filled with the border code.
void initialiseSearchPositions();
