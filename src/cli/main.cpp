// tarem-cli: the service tool's window model driven from the command line.

#include "cli/options.h"
#include "cli/program.h"
#include "doc/cli_docs.h"
#include "platform/guarded_application.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace tarem;
    // The program name is left out of the words.
    const std::vector<std::string> words(argv + 1, argv + argc);
    // Holds an exit code only when a document was printed.
    if (const auto printed = doc::PrintCliDocument(words)) {
        return *printed; // the build's --print-man or --print-completion
    }
    auto parsed = cli::ParseCommandLine(words);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "tarem-cli: %s\nTry 'tarem-cli --help'.\n", error->c_str());
        // Any parse error ends with UsageExit.
        return cli::UsageExit;
    }
    const auto& call = std::get<cli::Invocation>(parsed);
    if (call.options.help) {
        std::fputs(cli::HelpText().c_str(), stdout);
        return 0;
    }
    // Help and version are answered before the Qt application is made, so they need no application
    // object.
    if (call.options.version) {
        std::puts("tarem-cli " TAREM_VERSION);
        return 0;
    }
    // The application lives until RunProgram returns.
    qt::GuardedApplication<QCoreApplication> application(argc, argv);
    return cli::RunProgram(call);
}
