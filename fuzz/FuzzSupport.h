// What the fuzz targets share: the verdict on a broken invariant, the UTF-8
// check, and the one file an input is written to for the code that reads
// the settings file from disk.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/Utf8.h"

namespace pelnora::fuzz {

[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline bool IsUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        if (!DecodeUtf8(text, pos, length)) return false;
        pos += length;
    }
    return true;
}

// pelnora.xml in a folder of this process's own, in memory where there is
// one; removed at exit.
inline const std::wstring& FileName() {
    static const std::wstring name = [] {
        char folder[] = "/dev/shm/pelnora-fuzz-XXXXXX";
        char fallback[] = "/tmp/pelnora-fuzz-XXXXXX";
        const char* made = ::mkdtemp(folder);
        if (!made) made = ::mkdtemp(fallback);
        if (!made) Broken("no temporary folder");
        static std::string folderMade = made;
        std::atexit([] { std::filesystem::remove_all(folderMade); });
        const std::string path = folderMade + "/pelnora.xml";
        return std::wstring(path.begin(), path.end());
    }();
    return name;
}

inline void WriteFile(std::string_view bytes) {
    const std::string path(FileName().begin(), FileName().end());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) Broken("cannot write the input file");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

}  // namespace pelnora::fuzz
