#pragma once
// Where the running program lives, so that the engine can find the data files
// installed beside it when a front end starts it in some other folder.
#include <filesystem>

// The folder that holds the running program, its real path with symbolic
// links resolved (a link on the PATH leads to the installed program); empty
// when the system cannot tell.
const std::filesystem::path& programDirectory();
