#pragma once

#include "ui/services.h"

#include <QString>

namespace tarem::qt {

// The PC clock from the system's local date and time, and the system locale's formats.
class QtClock final : public ui::Clock {
public:
    ui::LocalDateTime now() const override;
    std::string shortDate(const ui::LocalDateTime& t) const override;
    // The locale's long time format without its time zone.
    std::string longTime(const ui::LocalDateTime& t) const override;
};

// The locale's time format with the time-zone fields (and the blanks around them) taken out;
// quoted literal text is kept.
QString TimeFormatWithoutZone(const QString& format);

// Whole files through QFile, written files, and the folder of the running program.
class QtFileSystem final : public ui::FileSystem {
public:
    std::optional<std::vector<std::uint8_t>> readFile(const std::string& path,
                                                      std::string& error) override;
    std::unique_ptr<ui::OutputFile> createFile(const std::string& path,
                                               std::string& error) override;
    std::string executableDir() const override;
};

} // namespace tarem::qt
