#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>

namespace tarem::test {

// The names in a folder as the system keeps them (bytes, not text), sorted.
inline std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") {
                names.emplace_back(e->d_name);
            }
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tarem::test
