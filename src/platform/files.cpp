#include "platform/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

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
    std::string result = (!path.empty() && path[0] == '/') ? "" : DataRoot();
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(pos, end - pos);
        if (!part.empty()) {
            std::string entry = MatchEntry(result.empty() ? "/" : result, part);
            result.push_back('/');
            result.append(entry);
        }
        pos = end + 1;
    }
    return result.empty() ? "/" : result;
}

FILE* OpenGameFile(const char* gamePath, const char* mode) {
    return std::fopen(ResolvePath(gamePath).c_str(), mode);
}

}  // namespace qvr
