#pragma once

#include "cli/settings.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarem::cli {

// A panel's configuration in one JSON document: the settings and, for the record, the
// panel's model, its address and when the backup was made.
struct Backup {
    Settings settings;
    std::optional<int> model; // 16 or 8 loops; none when the panel showed neither
    int address = 0;
    std::string time; // the PC's local time, ISO 8601
};

QByteArray BackupJson(const Backup& backup);
// The document read back, or why it is refused: not a backup, a value missing or out of
// range. Nothing of a refused document may be written to a panel.
std::variant<Backup, std::string> ParseBackup(const QByteArray& json);

// One setting that differs between the panel and a backup, named as the window shows it.
struct Difference {
    enum class Kind { Parameter, LoopAttribute, Matrix } kind;
    int index;  // the parameter's index, the loop (1..16), or the matrix column (1..17)
    int column; // the loop attribute's column, or the matrix output (1..16)
    std::string name;
    std::string from;
    std::string to;
};

// What must be written to make the panel's settings `panel` those of `backup`. A setting
// the backup holds no value for (the window showed none) is left alone.
std::vector<Difference> Differences(app::TForm1& form, const Settings& panel,
                                    const Settings& backup);

} // namespace tarem::cli
