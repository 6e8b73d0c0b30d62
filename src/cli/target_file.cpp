/*
 * Decides, before a verb sends anything, whether the file it names may be written, and refuses the
 * session with a reason when it may not.
 */
#include "cli/target_file.h"

#include "cli/session.h"

namespace tarem::cli {

bool MayWrite(Session& session, std::string_view verb, const std::string& path, bool force) {
    // path() maps "-" to the program's own file, so a different result means standard output,
    // which may always be written.
    if (session.path(path) != path) {
        return true; // standard output
    }
    switch (session.files().kind(path)) {
    case ui::FileKind::Absent:
        return true;
    case ui::FileKind::Regular:
        if (!force) {
            session.refuse(std::string(verb) + ": " + path + " exists; --force overwrites it");
        }
        return force;
    case ui::FileKind::Other:
        break;
    }
    session.refuse(std::string(verb) + ": " + path + " is not a regular file");
    return false;
}

} // namespace tarem::cli
