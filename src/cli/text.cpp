/*
 * Converts UTF-8 bytes to a QString; because the length is passed, the view needs no terminating
 * NUL.
 */
#include "cli/text.h"

namespace tarem::cli {

QString Utf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace tarem::cli
