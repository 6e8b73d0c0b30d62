#pragma once

#include "sim/calendar.h"

#include <string>
#include <vector>

namespace tarem::test {

// The lines, in Windows-1251 and without their CR LF, that a download of tarem-panel-sim's
// sample archive (`--archive records --archive-start` the given first event) writes after
// the file's header: the ring read oldest first, at most the 1500 records it holds.
std::vector<std::string> sampleArchiveLines(int records, const sim::DateTime& first);

// The lines of a file that each end in CR LF; a last piece without its CR LF fails the
// calling test and is left out.
std::vector<std::string> crlfLines(const std::string& path);

} // namespace tarem::test
