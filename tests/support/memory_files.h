#pragma once

#include "ui/services.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarem::test {

// A file system held in memory. A path that is not there reads as missing; a path in
// `unreadable` fails with its error text, one in `uncreatable` cannot be created, and one in
// `special` is there but no regular file (a FIFO, a folder), never opened. `files`
// holds what has reached the disk: bytes appended to an open file show there only after
// a flush or the close, so a test sees what a killed program would leave. The disk takes
// `spaceLeft` more bytes; an append beyond that fails and writes nothing.
class MemoryFiles final : public ui::FileSystem {
public:
    static constexpr std::string_view MissingError = "No such file or directory";
    static constexpr std::string_view DiskFullError = "No space left on device";

    std::map<std::string, std::vector<std::uint8_t>> files;
    std::map<std::string, std::string> unreadable;
    std::map<std::string, std::string> uncreatable;
    std::set<std::string> special;
    std::size_t spaceLeft = std::numeric_limits<std::size_t>::max();
    std::string exeDir = "/opt/tarem";
    int openFiles = 0;

    // The file's bytes on the disk as text, or "" when it is not there.
    std::string text(const std::string& path) const {
        const auto it = files.find(path);
        return it == files.end() ? std::string()
                                 : std::string(it->second.begin(), it->second.end());
    }

    void put(const std::string& path, std::string_view text) {
        files[path] = std::vector<std::uint8_t>(text.begin(), text.end());
    }

    ui::FileKind kind(const std::string& path) override {
        if (special.contains(path)) {
            return ui::FileKind::Other;
        }
        return files.contains(path) || unreadable.contains(path) ? ui::FileKind::Regular
                                                                 : ui::FileKind::Absent;
    }

    ui::FileContents readFile(const std::string& path, std::size_t maxSize) override {
        ui::FileContents result;
        if (special.contains(path)) {
            result.error = ui::NotRegularFileError;
        } else if (const auto it = unreadable.find(path); it != unreadable.end()) {
            result.error = it->second;
        } else if (const auto file = files.find(path); file == files.end()) {
            result.error = MissingError;
        } else if (file->second.size() > maxSize) {
            result.tooLarge = true;
            result.error = ui::TooLargeError;
        } else {
            result.bytes = file->second;
        }
        return result;
    }
    std::string executableDir() const override { return exeDir; }

    std::unique_ptr<ui::OutputFile> createFile(const std::string& path,
                                               std::string& error) override {
        if (const auto it = uncreatable.find(path); it != uncreatable.end()) {
            error = it->second;
            return nullptr;
        }
        if (special.contains(path)) {
            error = ui::NotRegularFileError;
            return nullptr;
        }
        files[path].clear();
        return std::make_unique<File>(*this, path);
    }

    bool replaceFile(const std::string& path, std::string_view bytes, std::string& error) override {
        if (const auto it = uncreatable.find(path); it != uncreatable.end()) {
            error = it->second;
            return false;
        }
        if (special.contains(path) || bytes.size() > spaceLeft) {
            error = special.contains(path) ? ui::NotRegularFileError : DiskFullError;
            return false;
        }
        spaceLeft -= bytes.size();
        put(path, bytes);
        return true;
    }

private:
    class File final : public ui::OutputFile {
    public:
        File(MemoryFiles& fs, std::string path) : fs_(fs), path_(std::move(path)) {
            ++fs_.openFiles;
        }
        ~File() override { close(); }
        File(const File&) = delete;
        File& operator=(const File&) = delete;

        bool append(std::string_view bytes) override {
            if (!open_ || bytes.size() > fs_.spaceLeft) {
                error_ = open_ ? DiskFullError : "file not open";
                return false;
            }
            fs_.spaceLeft -= bytes.size();
            pending_.append(bytes);
            return true;
        }
        bool flush() override {
            if (!open_) {
                return false;
            }
            auto& disk = fs_.files[path_];
            disk.insert(disk.end(), pending_.begin(), pending_.end());
            pending_.clear();
            return true;
        }
        bool close() override {
            if (!open_) {
                return true;
            }
            flush();
            open_ = false;
            --fs_.openFiles;
            return true;
        }
        std::string errorString() const override { return error_; }

    private:
        MemoryFiles& fs_;
        std::string path_;
        std::string pending_;
        std::string error_;
        bool open_ = true;
    };
};

} // namespace tarem::test
