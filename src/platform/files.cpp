#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace qvr {

static std::string g_dataRoot;

static std::string ExecutableFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

void SetDataRoot(const std::string& dir) { g_dataRoot = dir; }

const std::string& DataRoot() {
    if (g_dataRoot.empty()) g_dataRoot = ExecutableFolder();
    return g_dataRoot;
}

static bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` without regard to case,
// or `name` itself when there is none.
static std::string MatchEntry(const std::string& folder, const std::string& name) {
    std::string direct = folder;
    direct.push_back('/');
    direct.append(name);
    if (name == "." || name == ".." || Exists(direct)) return name;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return name;
    std::string found = name;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string ResolvePath(const char* gamePath) {
    std::string path(gamePath ? gamePath : "");
    for (char& c : path)
        if (c == '\\') c = '/';
    const std::string root = (!path.empty() && path[0] == '/') ? "" : DataRoot();
    std::vector<std::string> parts;
    std::string given = root;  // every component as given
    for (size_t pos = 0; pos <= path.size();) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        if (end > pos) {
            parts.push_back(path.substr(pos, end - pos));
            given.push_back('/');
            given.append(parts.back());
        }
        pos = end + 1;
    }
    // Most game paths name their files in the case they are stored in: one
    // look-up then answers for every component.
    if (!parts.empty() && Exists(given)) return given;
    std::string result = root;
    for (const std::string& part : parts) {
        std::string entry = MatchEntry(result.empty() ? "/" : result, part);
        result.push_back('/');
        result.append(entry);
    }
    return result.empty() ? "/" : result;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FILE* OpenGameFile(const char* gamePath, const char* mode) {
    return std::fopen(ResolvePath(gamePath).c_str(), mode);
}

static void AdviseWillNeed(const std::filesystem::path& file) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    close(fd);
}

// Every regular file under the host folder `root`, or `root` itself when it
// is a file; the folders in `skip` are passed over (links to folders are
// never followed).
static void ReadAheadHostPath(const std::filesystem::path& root, const std::vector<std::filesystem::path>& skip) {
    std::error_code error;
    if (std::filesystem::is_regular_file(root, error)) {
        AdviseWillNeed(root);
        return;
    }
    std::filesystem::recursive_directory_iterator it(root, error), end;
    for (; !error && it != end; it.increment(error)) {
        std::error_code unreadable;
        if (it->is_regular_file(unreadable))
            AdviseWillNeed(it->path());
        else if (std::find(skip.begin(), skip.end(), it->path()) != skip.end())
            it.disable_recursion_pending();
    }
}

ReadAhead::ReadAhead(std::initializer_list<const char*> gamePaths) {
    std::vector<std::filesystem::path> paths;
    for (const char* gamePath : gamePaths) paths.push_back(ResolvePath(gamePath));
    try {
        thread_ = std::thread([paths = std::move(paths)] {
            for (const std::filesystem::path& path : paths) ReadAheadHostPath(path, paths);
        });
    } catch (const std::system_error&) {
        // No thread: the start reads as it would without the hint.
    }
}

ReadAhead::~ReadAhead() {
    if (thread_.joinable()) thread_.join();
}

static bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The permissions the replacement gets: the old file's, or for a new file
// what creating it would have given.
static mode_t ReplacementMode(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

static bool SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

bool ReplaceFile(const std::string& path, const void* data, size_t size) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    // mkstemp makes a fresh name with O_EXCL: a link or a file planted at
    // any name beside the target is never opened.
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool written = fchmod(fd, ReplacementMode(path)) == 0 && WriteAll(fd, data, size) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk only with the folder.
    return SyncFolder(folder);
}

}  // namespace qvr
