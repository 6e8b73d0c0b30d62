// The backup document, without a panel: every setting survives the file, and what is no
// backup of this tool, or holds a value out of its range, is refused.

#include "cli/backup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tarem::cli {
namespace {

// A round trip through BackupJson and ParseBackup. Each parameter takes option 1's value, or
// option 0's when option 1 has no control. Parameter 3 is left unset, the loop attributes
// alternate 0 and 1 by (l + c) % 2, and one attribute is -1. All of these, plus the model, address
// and time, must come back equal.
TEST(BackupDocument, EverySettingSurvivesTheFileAndUnshownOnesStayUnshown) {
    Backup b;
    for (std::size_t i = 0; i < config::Parameters.size(); ++i) {
        b.settings.parameters[i] = config::Parameters[i].options[1].control.empty()
                                       ? config::Parameters[i].options[0].value
                                       : config::Parameters[i].options[1].value;
    }
    b.settings.parameters[3] = std::nullopt; // the page showed no option
    for (int l = 0; l < config::LoopCount; ++l) {
        for (int c = 0; c < config::AttributeCount; ++c) {
            b.settings.loops[static_cast<std::size_t>(l)][static_cast<std::size_t>(c)] =
                (l + c) % 2;
        }
    }
    b.settings.loops[15][7] = -1;
    // Seventeen columns, including 0xFFFF at the top of the column range and 0x8001 with its top
    // bit set. A reading that went through a signed 16-bit value would not compare equal for
    // either.
    b.settings.matrix = {1, 0xFFFF, 0x8001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00FF};
    b.model = 8;
    b.address = 12;
    b.time = "2026-12-12T19:00:00";

    const auto parsed = ParseBackup(BackupJson(b));
    // ParseBackup yields either a Backup or a reason string; on failure the reason is printed.
    ASSERT_TRUE(std::holds_alternative<Backup>(parsed)) << std::get<std::string>(parsed);
    const Backup& back = std::get<Backup>(parsed);
    EXPECT_EQ(back.settings.parameters, b.settings.parameters);
    EXPECT_EQ(back.settings.loops, b.settings.loops);
    EXPECT_EQ(back.settings.matrix, b.settings.matrix);
    EXPECT_EQ(back.model, 8);
    EXPECT_EQ(back.address, 12);
    EXPECT_EQ(back.time, b.time);

    // Each of these is refused: empty text, a JSON array instead of an object, and the right
    // format with version 2.
    for (const char* refused : {"", "[]", "{\"format\": \"tarem-16i-backup\", \"version\": 2}"}) {
        EXPECT_TRUE(std::holds_alternative<std::string>(ParseBackup(refused))) << refused;
    }
}

// Every number of the document is checked against its range as written, however large: a
// value beyond int's range must not be converted first.
TEST(BackupDocument, ValuesOutsideTheirRangeAreRefusedHoweverLarge) {
    Backup b;
    // With model 16 the unedited document parses, and the ASSERT below confirms this before any
    // case runs.
    b.model = 16;
    const QJsonObject valid = QJsonDocument::fromJson(BackupJson(b)).object();
    ASSERT_TRUE(std::holds_alternative<Backup>(ParseBackup(BackupJson(b))));
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> edit;
        std::string reason; // empty: the document is taken
    };
    // Each helper returns an edit that puts one value into the document: pcn-delay among the
    // parameters, LoopType of loops[4], matrix[2], or the model. Reasons count from 1, so index 4
    // is "loop 5" and index 2 is "column 3". Each edited level is written back because toObject
    // and toArray return copies.
    const auto parameter = [](const QJsonValue& v) {
        return [v](QJsonObject& o) {
            QJsonObject p = o["parameters"].toObject();
            p["pcn-delay"] = v;
            o["parameters"] = p;
        };
    };
    const auto loopType = [](const QJsonValue& v) {
        return [v](QJsonObject& o) {
            QJsonArray loops = o["loops"].toArray();
            QJsonObject loop = loops[4].toObject();
            loop["LoopType"] = v;
            loops[4] = loop;
            o["loops"] = loops;
        };
    };
    const auto matrix = [](const QJsonValue& v) {
        return [v](QJsonObject& o) {
            QJsonArray m = o["matrix"].toArray();
            m[2] = v;
            o["matrix"] = m;
        };
    };
    const auto model = [](const QJsonValue& v) { return [v](QJsonObject& o) { o["model"] = v; }; };
    const std::string pcnDelay = "parameter pcn-delay must be a whole number from 0 to 65535";
    const std::string type = "loop 5 LoopType must be a whole number from 0 to 8";
    const std::string column = "matrix column 3 must be a whole number from 0 to 65535";
    // Values just past the limits of 32-bit types: 4294967297 would become 1 if cut to 32 bits,
    // and -2147483649 and 2147483648 lie just outside int. 0.5 and 8.5 are not whole numbers, and
    // "8" is a string. A null model is accepted.
    const std::vector<Case> cases{
        {"parameter 1e300", parameter(1e300), pcnDelay},
        {"parameter -1e300", parameter(-1e300), pcnDelay},
        {"parameter 2^32 + 1", parameter(4294967297.0), pcnDelay},
        {"parameter 0.5", parameter(0.5), pcnDelay},
        {"loop 1e300", loopType(1e300), type},
        {"loop -2^31 - 1", loopType(-2147483649.0), type},
        {"matrix 1e300", matrix(1e300), column},
        {"matrix 2^31", matrix(2147483648.0), column},
        {"model 1e300", model(1e300), "model must be 8 or 16"},
        {"model 12", model(12), "model must be 8 or 16"},
        {"model 8.5", model(8.5), "model must be 8 or 16"},
        {"model \"8\"", model("8"), "model must be 8 or 16"},
        {"model 8", model(8), ""},
        {"no model", model(QJsonValue::Null), ""},
    };
    // Each case edits its own copy of `valid`; QJsonObject copies are independent, so one case's
    // edit never reaches the next.
    for (const Case& c : cases) {
        QJsonObject doc = valid;
        c.edit(doc);
        const auto parsed = ParseBackup(QJsonDocument(doc).toJson());
        if (c.reason.empty()) {
            EXPECT_TRUE(std::holds_alternative<Backup>(parsed)) << c.name;
        } else {
            // A refusal must give exactly the expected reason, not just any error.
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.name;
            EXPECT_EQ(std::get<std::string>(parsed), c.reason) << c.name;
        }
    }
}

} // namespace
} // namespace tarem::cli
