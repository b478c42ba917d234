// Where the generator writes: a folder that receives the data set under the
// game's own relative names (lower case, forward slashes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "makedata/image.h"

namespace qvr::makedata {

class Output {
public:
    explicit Output(std::string root) : root_(std::move(root)) {}

    // Writes the bytes to root/name, creating the folders on the way.
    // Failures are remembered and reported by ok().
    void Write(const std::string& name, const std::vector<uint8_t>& bytes);
    void WriteBmp(const std::string& name, const Image& image);

    bool ok() const { return failed_.empty(); }
    const std::string& failed() const { return failed_; }
    int files() const { return files_; }
    const std::string& root() const { return root_; }

private:
    std::string root_;
    std::string failed_;
    int files_ = 0;
};

// A 24-bit bottom-up BMP file of the image.
std::vector<uint8_t> EncodeBmp24(const Image& image);

// Little-endian appends shared by the file writers.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes);

}  // namespace qvr::makedata
