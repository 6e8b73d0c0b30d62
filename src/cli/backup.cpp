/*
 * Turns a Backup into an indented JSON object and reads one back, checking every value before
 * anything reaches the settings. The format and version tags mark the document. Parameters are
 * keyed by name and loops by attribute name, and the matrix is an array of words. An empty value
 * is written as JSON null. ParseBackup either returns the whole Backup or gives the first reason
 * for refusing it. The integer helper does the range checks for both parameters and loops.
 */
#include "cli/backup.h"

#include "cli/text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace tarem::cli {

namespace {

constexpr const char* Format = "tarem-16i-backup";
constexpr int Version = 1;

// An integer of the document in [min, max], or null when `nullable`.
std::variant<std::optional<int>, std::string> integer(const QJsonValue& v, int min, int max,
                                                      bool nullable, const std::string& what) {
    // Null counts as a value only where the caller allows it, and then gives an empty optional.
    if (v.isNull() && nullable) {
        return std::optional<int>{};
    }
    // The range is checked on the number as written: converting one outside int's range
    // first would be undefined.
    const double d = v.toDouble();
    // A string, a boolean or a missing value fails isDouble. A fraction such as 2.5 fails the
    // floor test. Both give the range message.
    if (!v.isDouble() || d != std::floor(d) || d < min || d > max) {
        return what + " must be a whole number from " + std::to_string(min) + " to " +
               std::to_string(max);
    }
    return std::optional<int>{static_cast<int>(d)};
}

} // namespace

QByteArray BackupJson(const Backup& b) {
    QJsonObject parameters;
    for (std::size_t i = 0; i < app::ParameterCount; ++i) {
        const auto& v = b.settings.parameters[i];
        // A parameter with no value is written as null, and ParseBackup leaves it empty.
        parameters.insert(Utf8(app::ParameterKey(i)), v ? QJsonValue(*v) : QJsonValue());
    }
    QJsonArray loops;
    for (const auto& loop : b.settings.loops) {
        QJsonObject attributes;
        for (std::size_t c = 0; c < config::LoopColumns.size(); ++c) {
            // A negative attribute means no choice and is written as null; ParseBackup turns null
            // back into -1.
            attributes.insert(Utf8(config::LoopColumns[c].name),
                              loop[c] < 0 ? QJsonValue() : QJsonValue(loop[c]));
        }
        loops.append(attributes);
    }
    QJsonArray matrix;
    for (std::uint16_t word : b.settings.matrix) {
        matrix.append(word);
    }
    const QJsonObject doc{
        {"format", Format},
        {"version", Version},
        {"time", Utf8(b.time)},
        {"address", b.address},
        {"model", b.model ? QJsonValue(*b.model) : QJsonValue()},
        {"parameters", parameters},
        {"loops", loops},
        {"matrix", matrix},
    };
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

std::variant<Backup, std::string> ParseBackup(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Text that does not parse, and a document whose top level is not an object such as an array,
    // are both refused.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return std::string("not a JSON document");
    }
    const QJsonObject o = doc.object();
    // A missing version reads as 0 through toInt, so it is refused as well.
    if (o["format"].toString() != Format || o["version"].toInt() != Version) {
        return std::string("not a configuration backup of this tool");
    }
    Backup b;
    b.time = o["time"].toString().toStdString();
    // The address is taken without a range check, and a missing one reads as 0.
    b.address = o["address"].toInt();

    const QJsonObject parameters = o["parameters"].toObject();
    for (std::size_t i = 0; i < app::ParameterCount; ++i) {
        const std::string key(app::ParameterKey(i));
        // Every key must be present even when its value is null; a null leaves that parameter as
        // Settings holds it.
        if (!parameters.contains(Utf8(key))) {
            return "parameter " + key + " is missing";
        }
        const QJsonValue v = parameters[Utf8(key)];
        if (v.isNull()) {
            continue;
        }
        const auto n = integer(v, 0, 0xFFFF, false, "parameter " + key);
        if (const auto* e = std::get_if<std::string>(&n)) {
            return *e;
        }
        // The error case has returned, so n holds a value, and the range check kept it within 16
        // bits.
        const auto value = static_cast<std::uint16_t>(**std::get_if<std::optional<int>>(&n));
        // A word that fits 16 bits can still be a value the parameter does not take.
        if (!app::ParameterValueValid(i, value)) {
            return "parameter " + key + " cannot be " + std::to_string(value);
        }
        b.settings.parameters[i] = value;
    }

    const QJsonArray loops = o["loops"].toArray();
    // A missing or non-array "loops" reads as empty, so it fails this exact count.
    if (loops.size() != config::LoopCount) {
        return "loops must hold " + std::to_string(config::LoopCount) + " loops";
    }
    for (int l = 0; l < config::LoopCount; ++l) {
        // An entry that is not an object reads as empty, so its first attribute is reported
        // missing.
        const QJsonObject attributes = loops[l].toObject();
        for (std::size_t c = 0; c < config::LoopColumns.size(); ++c) {
            const auto& a = config::LoopColumns[c];
            const std::string what = "loop " + std::to_string(l + 1) + " " + std::string(a.name);
            if (!attributes.contains(Utf8(a.name))) {
                return what + " is missing";
            }
            const auto n = integer(attributes[Utf8(a.name)], 0,
                                   static_cast<int>(a.choices.size()) - 1, true, what);
            if (const auto* e = std::get_if<std::string>(&n)) {
                return *e;
            }
            b.settings.loops[static_cast<std::size_t>(l)][c] =
                std::get<std::optional<int>>(n).value_or(-1);
        }
    }

    const QJsonArray matrix = o["matrix"].toArray();
    if (matrix.size() != app::MatrixColumns) {
        return "matrix must hold " + std::to_string(app::MatrixColumns) + " columns";
    }
    for (int c = 0; c < app::MatrixColumns; ++c) {
        const auto n =
            integer(matrix[c], 0, 0xFFFF, false, "matrix column " + std::to_string(c + 1));
        if (const auto* e = std::get_if<std::string>(&n)) {
            return *e;
        }
        b.settings.matrix[static_cast<std::size_t>(c)] =
            static_cast<std::uint16_t>(**std::get_if<std::optional<int>>(&n));
    }
    const QJsonValue model = o["model"];
    // A missing "model" key is not null, so it reaches integer and is refused: only an explicit
    // null means no model.
    if (!model.isNull()) {
        const auto n = integer(model, 8, 16, false, "model");
        const auto* count = std::get_if<std::optional<int>>(&n);
        // The range check lets 9 to 15 through, so only 8 and 16 are then kept; 12, for one, is
        // refused.
        if (count == nullptr || (**count != 8 && **count != 16)) {
            return std::string("model must be 8 or 16");
        }
        b.model = **count;
    }
    return b;
}

} // namespace tarem::cli
