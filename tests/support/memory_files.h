#pragma once

#include "ui/services.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarem::test {

// A file system held in memory. A path that is not there reads as missing; a path in
// `unreadable` fails with its error text.
class MemoryFiles final : public ui::FileSystem {
public:
    static constexpr std::string_view MissingError = "No such file or directory";

    std::map<std::string, std::vector<std::uint8_t>> files;
    std::map<std::string, std::string> unreadable;
    std::string exeDir = "/opt/tarem";

    void put(const std::string& path, std::string_view text) {
        files[path] = std::vector<std::uint8_t>(text.begin(), text.end());
    }

    std::optional<std::vector<std::uint8_t>> readFile(const std::string& path,
                                                      std::string& error) override {
        if (const auto it = unreadable.find(path); it != unreadable.end()) {
            error = it->second;
            return std::nullopt;
        }
        const auto it = files.find(path);
        if (it == files.end()) {
            error = MissingError;
            return std::nullopt;
        }
        return it->second;
    }
    std::string executableDir() const override { return exeDir; }
};

} // namespace tarem::test
