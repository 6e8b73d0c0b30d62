/*
 * Checks ParseCommandLine and HelpText. Each test passes a word list to the parse helper. It then
 * inspects either the resulting Invocation (its options, the verb pointer that FindVerb also
 * returns, and the positional args) or the error string. Most cases sit in tables that a loop
 * runs, with a label or the first word streamed into the assertion message. The tests pin down
 * that global options may stand on either side of the verb, that each verb's words and flags
 * become integer values in a fixed order, that "--" ends option parsing, and that help lists every
 * verb, parameter key and loop column.
 */
#include "cli/options.h"
#include "cli/verbs.h"
#include "config/loop_attributes.h"
#include "config/parameter_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tarem::cli {
namespace {

using ::testing::HasSubstr;

// Takes the words by value so brace lists of string literals can be passed directly. The result
// holds an Invocation on success or the error text otherwise.
std::variant<Invocation, std::string> parse(std::vector<std::string> words) {
    return ParseCommandLine(words);
}

TEST(CommandLine, OptionsStandBeforeOrAfterTheVerbAndTakeTheWindowsValues) {
    const auto parsed =
        parse({"--port", "/dev/pts/3", "loop", "--baud", "19200", "arm", "16", "--address", "12",
               "--extra-wait", "--log", "--json", "--traffic-file", "t.txt"});
    ASSERT_TRUE(std::holds_alternative<Invocation>(parsed)) << std::get<std::string>(parsed);
    const auto& call = std::get<Invocation>(parsed);
    EXPECT_EQ(call.options.port, "/dev/pts/3");
    // The rate is stored as an index into the rate list, not as the rate itself: 19200 gives 5
    // here, and 9600 gives 3 in a later test.
    EXPECT_EQ(call.options.baudIndex, 5);
    EXPECT_EQ(call.options.address, 12);
    EXPECT_TRUE(call.options.extraWait && call.options.log && call.options.json);
    EXPECT_EQ(call.options.trafficFile, "t.txt");
    ASSERT_EQ(call.verb, FindVerb("loop"));
    // Options met after the verb are taken out of the verb's words, so only the mode and the loop
    // number remain as args.
    ASSERT_EQ(call.args.size(), 2U);
    EXPECT_EQ(call.args[0].value, 2); // arm, the third mode box
    EXPECT_EQ(call.args[1].value, 16);
}

TEST(CommandLine, VerbWordsAndFlagsAreParsedByTheVerbsTable) {
    struct Case {
        std::vector<std::string> words;
        std::vector<int> values;
    };
    // Each value list is the verb's args in order. A flag such as --watch or --force gives 0 or 1,
    // and a FILE word gives 0. For archive download, the first value 3 selects download. The
    // fourth value is 1 only when --format is given, and the last is 0 without it, 1 for csv and 2
    // for json. The last case shows FILE and --format may come in either order.
    const std::vector<Case> cases{
        {{"status"}, {0}},
        {{"status", "--watch"}, {1}},
        {{"command", "sound-off-all"}, {3}},
        {{"loop", "reset", "1"}, {0, 1}},
        {{"address", "247"}, {247}},
        {{"panel-baud", "1200"}, {0}},
        {{"ports"}, {}},
        {{"backup", "site.json", "--force"}, {0, 1}},
        {{"archive", "download", "a.txt", "--force"}, {3, 0, 1, 0, 0}},
        {{"archive", "download", "a.csv", "--format", "csv"}, {3, 0, 0, 1, 1}},
        {{"archive", "download", "a.json", "--format=json", "--force"}, {3, 0, 1, 1, 2}},
        {{"archive", "download", "--format", "csv", "a.csv"}, {3, 0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const auto parsed = parse(c.words);
        // Streams only the first word, so a failing case is named by its verb.
        ASSERT_TRUE(std::holds_alternative<Invocation>(parsed)) << c.words[0];
        std::vector<int> values;
        for (const Arg& a : std::get<Invocation>(parsed).args) {
            values.push_back(a.value);
        }
        EXPECT_EQ(values, c.values) << c.words[0];
    }
}

// The conventions a Linux user relies on: short -h and -V, --name=value, and "--" ending
// the options so that a FILE may begin with a dash.
TEST(CommandLine, ShortOptionsValuesAfterAnEqualsSignAndADoubleDash) {
    struct Case {
        std::vector<std::string> words;
        std::function<bool(const Invocation&)> holds;
        const char* what;
    };
    const std::vector<Case> cases{
        {{"-h"}, [](const Invocation& c) { return c.options.help && c.verb == nullptr; }, "-h"},
        {{"-V"}, [](const Invocation& c) { return c.options.version; }, "-V"},
        {{"--port=/dev/pts/3", "status"},
         [](const Invocation& c) { return c.options.port == "/dev/pts/3"; },
         "--port=PORT"},
        {{"status", "--baud=19200", "--address=12"},
         [](const Invocation& c) { return c.options.baudIndex == 5 && c.options.address == 12; },
         "after the verb"},
        {{"search", "--delay=250"},
         [](const Invocation& c) { return c.args[0].value == 1 && c.args[1].value == 250; },
         "a verb's flag with its word"},
        {{"search", "--all", "--baud", "all", "--delay", "100"},
         [](const Invocation& c) {
             // In search's args, index 1 holds MS, index 2 the --all flag, index 3 whether --baud
             // all was given, and index 4 the word "all" itself. Index 0 is 1 in the --delay=250
             // case.
             return c.args[1].value == 100 && c.args[2].value == 1 && c.args[3].value == 1 &&
                    c.args[4].text == "all";
         },
         "flags with their values in any order"},
        {{"--port", "x", "archive", "download", "--", "--force"},
         [](const Invocation& c) { return c.args[1].text == "--force" && c.args[2].value == 0; },
         "a FILE named like a flag after --"},
        {{"--port", "x", "--", "upgrade", "-image.hex"},
         [](const Invocation& c) { return c.args[0].text == "-image.hex"; },
         "-- before the verb"},
    };
    for (const Case& c : cases) {
        const auto parsed = parse(c.words);
        ASSERT_TRUE(std::holds_alternative<Invocation>(parsed))
            << c.what << ": " << std::get<std::string>(parsed);
        EXPECT_TRUE(c.holds(std::get<Invocation>(parsed))) << c.what;
    }
    // A flag option rejects the name=value form instead of ignoring the value.
    EXPECT_THAT(std::get<std::string>(parse({"--log=yes", "status"})),
                HasSubstr("--log takes no value"));
    EXPECT_THAT(std::get<std::string>(parse({"--port=a", "--port=b", "status"})),
                HasSubstr("--port is given more than once"));
    // A "--" before everything makes "--help" the verb word rather than the help option.
    EXPECT_THAT(std::get<std::string>(parse({"--", "--help"})), HasSubstr("unknown verb"));
    EXPECT_THAT(std::get<std::string>(parse({"search", "--delay"})),
                HasSubstr("search: --delay needs MS"));
    EXPECT_THAT(std::get<std::string>(parse({"search", "150"})), HasSubstr("unexpected '150'"));
    // "--baud all" is the search's; "--baud RATE" stays the PC port's rate.
    const auto rate = parse({"search", "--baud", "9600"});
    ASSERT_TRUE(std::holds_alternative<Invocation>(rate));
    // "9600" is not "all", so the global --baud takes it (index 3), and search's own baud flag at
    // args[3] stays 0.
    EXPECT_EQ(std::get<Invocation>(rate).options.baudIndex, 3);
    EXPECT_EQ(std::get<Invocation>(rate).args[3].value, 0);
    EXPECT_THAT(HelpText(), HasSubstr("search [--delay MS] [--all] [--baud all]"));
    const std::string help = HelpText();
    EXPECT_THAT(help, HasSubstr("  -h, --help"));
    EXPECT_THAT(help, HasSubstr("  -V, --version"));
}

TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> words;
        std::string error;
    };
    // --address fails on 0 and on 248, so it accepts 1 through 247. A trailing non-digit, as in
    // "12x", also fails rather than being read as 12. The duplicate check applies even when both
    // values agree, as with --baud 9600 twice.
    const std::vector<Case> cases{
        {{}, "no verb"},
        {{"--frobnicate", "status"}, "unknown option '--frobnicate'"},
        {{"reboot"}, "unknown verb 'reboot'"},
        {{"status", "--port"}, "--port needs PORT"},
        {{"--baud", "9601", "status"}, "bad --baud '9601'"},
        {{"--address", "0", "status"}, "bad --address '0'"},
        {{"--address", "248", "status"}, "bad --address '248'"},
        {{"--address", "12x", "status"}, "bad --address '12x'"},
        {{"--demo", "--port", "ttyS0", "status"}, "exclude each other"},
        {{"status", "--wach"}, "status: unexpected '--wach'"},
        {{"command"}, "command: COMMAND is missing"},
        {{"command", "restart"}, "'restart' is not one of reset|fault-reset|sound-off"},
        {{"loop", "arm"}, "loop: N is missing"},
        {{"loop", "arm", "0"}, "N must be a number from 1 to 16, not '0'"},
        {{"loop", "arm", "17"}, "not '17'"},
        {{"loop", "arm", "3", "4"}, "loop: unexpected '4'"},
        {{"address", "-1"}, "NEW must be a number from 1 to 247"},
        {{"panel-baud", "115200"}, "'115200' is not one of 1200|"},
        // An option's value given twice: which one was meant is not known.
        {{"--port", "ttyUSB0", "status", "--port", "ttyUSB1"}, "--port is given more than once"},
        {{"--baud", "9600", "--baud", "9600", "status"}, "--baud is given more than once"},
        {{"--address", "1", "--address", "2", "status"}, "--address is given more than once"},
        {{"--traffic-file", "a", "--traffic-file", "b", "status"},
         "--traffic-file is given more than once"},
        // An empty word names no file.
        {{"upgrade", ""}, "upgrade: FILE is empty"},
        {{"restore", ""}, "restore: FILE is empty"},
        {{"backup", ""}, "backup: FILE is empty"},
    };
    for (const Case& c : cases) {
        const auto parsed = parse(c.words);
        // Asserts the error alternative first, since std::get would throw on an Invocation.
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.error;
        EXPECT_THAT(std::get<std::string>(parsed), HasSubstr(c.error));
    }
}

TEST(CommandLine, HelpAndVersionNeedNoVerbAndHelpListsEveryVerb) {
    for (const char* word : {"--help", "--version"}) {
        const auto parsed = parse({word});
        ASSERT_TRUE(std::holds_alternative<Invocation>(parsed)) << word;
        // Help and version parse with a null verb, so code taking an Invocation cannot assume a
        // verb is set.
        EXPECT_EQ(std::get<Invocation>(parsed).verb, nullptr);
    }
    const std::string help = HelpText();
    for (const Verb& verb : AllVerbs()) {
        // Builds each expected line from Synopsis, so the help text cannot differ from the
        // generated synopsis for any verb in AllVerbs.
        EXPECT_THAT(help, HasSubstr("  " + Synopsis(verb))) << verb.name;
    }
    EXPECT_THAT(help, HasSubstr("loop reset|disarm|arm N"));
    // The names set-param and set-loop take, with the window's texts of their values.
    for (const config::Parameter& p : config::Parameters) {
        // The two spaces on each side make the match the whole key as an entry, not a fragment of
        // a longer word.
        EXPECT_THAT(help, HasSubstr("  " + std::string(p.key) + "  ")) << p.key;
    }
    EXPECT_THAT(help, HasSubstr("aspt-outputs  В СОСТОЯНИИ \"НОРМА\" НА ШС: 0 РАЗОМКНУТЫ, 255 "
                                "ЗАМКНУТЫ *"));
    for (const config::LoopAttribute& a : config::LoopColumns) {
        // Each loop column's entry shows its name, its caption in parentheses, then its values
        // starting from 0.
        EXPECT_THAT(help,
                    HasSubstr("  " + std::string(a.name) + " (" + std::string(a.caption) + "): 0 "))
            << a.name;
    }
    // One value list is checked through its last entry, 17, and the line end after it.
    EXPECT_THAT(help, HasSubstr(", 17 ВИ: \"ВЫХОД\"\n"));
}

} // namespace
} // namespace tarem::cli
