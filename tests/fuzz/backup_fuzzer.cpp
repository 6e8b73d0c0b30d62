// Feeds arbitrary documents to the backup parser. A document it takes must hold only values
// the pages can write, and must read back the same after it is written out again.
//
// Input: the file's bytes.

#include "cli/backup.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

namespace {

using namespace tarem;

bool writable(const cli::Backup& b) {
    for (std::size_t i = 0; i < b.settings.parameters.size(); ++i) {
        const auto& v = b.settings.parameters[i];
        if (v && !app::ParameterValueValid(i, *v)) {
            return false;
        }
    }
    for (const auto& loop : b.settings.loops) {
        for (std::size_t c = 0; c < loop.size(); ++c) {
            if (loop[c] < -1 ||
                loop[c] >= static_cast<int>(config::LoopColumns[c].choices.size())) {
                return false;
            }
        }
    }
    return !b.model || *b.model == 8 || *b.model == 16;
}

bool same(const cli::Backup& a, const cli::Backup& b) {
    return a.settings.parameters == b.settings.parameters && a.settings.loops == b.settings.loops &&
           a.settings.matrix == b.settings.matrix && a.model == b.model && a.address == b.address &&
           a.time == b.time;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray file =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto parsed = cli::ParseBackup(file);
    const auto* backup = std::get_if<cli::Backup>(&parsed);
    if (backup == nullptr) {
        return 0;
    }
    if (!writable(*backup)) {
        std::abort();
    }
    const auto again = cli::ParseBackup(cli::BackupJson(*backup));
    const auto* back = std::get_if<cli::Backup>(&again);
    if (back == nullptr || !same(*backup, *back)) {
        std::abort();
    }
    return 0;
}
