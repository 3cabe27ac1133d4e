// A fresh folder per test for real files, removed with everything in it.
#include "TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

#include <sys/stat.h>

namespace kagiroku::test {

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("kagiroku-ui-" + std::to_string(seed()));
        if (fs::create_directory(candidate)) {
            path_ = candidate.string() + Sep;
            return;
        }
    }
    throw std::runtime_error("no temp folder");
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    fs::remove_all(fs::path(path_), ignored);
}

void TempFolder::Write(const std::string& file, const std::string& bytes)
{
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + file);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string TempFolder::Read(const std::string& file)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) throw std::runtime_error("cannot read " + file);
    std::string bytes;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.append(buffer, got);
    std::fclose(f);
    return bytes;
}

bool TempFolder::Exists(const std::string& file)
{
    struct stat info;
    return stat(file.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == S_IFREG;
}

std::vector<std::string> TempFolder::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(path_)))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kagiroku::test
