#pragma once
// `bricklands save-inspect FILE`: writes the string a save file holds to `out`, byte for byte
// with nothing added, and returns 0; or writes why the file is rejected to `err` and returns 1
// (2 for a wrong command line).

#include <ostream>
#include <string>
#include <vector>

// `args` are the arguments after "save-inspect".
int SaveInspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
