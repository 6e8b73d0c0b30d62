#pragma once

#include "app/settings.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>
#include <string>
#include <variant>

namespace tarem::cli {

// A panel's configuration in one JSON document: the settings and, for the record, the
// panel's model, its address and when the backup was made.
struct Backup {
    app::Settings settings;
    std::optional<int> model; // 16 or 8 loops; none when the panel showed neither
    int address = 0;
    std::string time; // the PC's local time, ISO 8601
};

QByteArray BackupJson(const Backup& backup);
// The document read back, or why it is refused: not a backup, a value missing or out of
// range. Nothing of a refused document may be written to a panel.
std::variant<Backup, std::string> ParseBackup(const QByteArray& json);

} // namespace tarem::cli
