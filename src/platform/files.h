// Game file names. The program names its files with backslashes and in
// mixed case ("Data\graphics\fogtiles.raw" beside "data\graphics\...");
// the resolver turns backslashes into slashes and matches every component
// without regard to case under the data root.
#pragma once

#include <cstdio>
#include <string>

namespace qvr {

// The folder game paths are resolved under. By default the executable's own
// folder; `--data DIR` or QVR_DATA set it at start-up.
void SetDataRoot(const std::string& dir);
const std::string& DataRoot();

// The host path of a game path: relative paths are taken under the data
// root, absolute ones as they are. Components that exist in another case
// are matched; those that do not exist keep the case they were given in (so
// a file about to be written lands where a reader will find it).
std::string ResolvePath(const char* gamePath);

// fopen of a resolved game path.
FILE* OpenGameFile(const char* gamePath, const char* mode);

}  // namespace qvr
