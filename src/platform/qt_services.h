#pragma once

#include "ui/services.h"

namespace tarem::qt {

// The PC clock from the system's local date and time.
class QtClock final : public ui::Clock {
public:
    ui::LocalDateTime now() const override;
};

// Whole files through QFile, and the folder of the running program.
class QtFileSystem final : public ui::FileSystem {
public:
    std::optional<std::vector<std::uint8_t>> readFile(const std::string& path,
                                                      std::string& error) override;
    std::string executableDir() const override;
};

} // namespace tarem::qt
