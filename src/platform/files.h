// Game file names. The program names its files with backslashes and in
// mixed case ("Data\graphics\fogtiles.raw" beside "data\graphics\...");
// the resolver turns backslashes into slashes and matches every component
// without regard to case under the data root.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <thread>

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

// Whether the host path names a folder (links followed).
bool IsFolder(const std::string& path);

// fopen of a resolved game path.
FILE* OpenGameFile(const char* gamePath, const char* mode);

// Asks the kernel to start reading a list of game files and every file
// under a list of game folders into the page cache, so that the reads that
// follow find their bytes there instead of waiting on the disk one file at
// a time. Only a hint: a missing path or a file that cannot be opened is
// passed over. It runs in the list's order, on a thread of its own while
// the caller goes on: asking the kernel for a file can block while it
// queues the reads, so the caller's own reads overlap those waits. A folder
// named in the list is read ahead in its own turn, not within a folder
// named before it, so the list says which files come first. The paths are resolved before the thread starts; the thread
// touches nothing else of the program. The thread is joined when the object
// goes (a start that cannot make a thread reads nothing ahead).
class ReadAhead {
public:
    explicit ReadAhead(std::initializer_list<const char*> gamePaths);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

private:
    std::thread thread_;
};

// Replaces the file at the host path `path` with `size` bytes so that a
// reader sees either the old file or the whole new one, never a part:
// the bytes go to a new file made beside it (never through a link or an
// existing name), synced, then renamed over the old one, and the folder is
// synced. The new file keeps the old one's permissions. False on any
// failure; every failure before the rename leaves the old file as it was.
bool ReplaceFile(const std::string& path, const void* data, size_t size);

}  // namespace qvr
