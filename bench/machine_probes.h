#pragma once

#include "bench/row.h"

#include <functional>

namespace tarem::bench {

// Probes of this machine rather than of the tool; each row goes to `add` as it is done.

// What one lock and unlock of a UUCP lock file cost in /run/lock, against the same on a
// tmpfs.
void LockRows(const std::function<void(Row)>& add);

// How late a wake-up comes on this machine for the waits an exchange is made of.
void TimerRows(const std::function<void(Row)>& add);

} // namespace tarem::bench
