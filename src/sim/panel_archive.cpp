/*
 * Keeps the event archive as a ring of records addressed from RingFirst to RingLast. The newest_
 * and oldest_ pointers track its ends, and the ArchiveCount status register holds the number of
 * records.
 */
#include "sim/panel_simulator.h"

#include "sim/panel_map.h"

#include <algorithm>

namespace tarem::sim {

using namespace panel;

// The first record goes where oldest_ points. After that newest_ advances, and once the count
// reaches 1500, oldest_ advances too, so the oldest record is overwritten. For example, with
// newest 9691 and oldest 8192, the next record lands at 8192 and oldest moves to 8193.
void PanelSimulator::addEvent(const Record& record) {
    std::uint16_t& count = status_[reg::ArchiveCount];
    if (count == 0) {
        newest_ = oldest_;
        count = 1;
    } else {
        newest_ = nextRing(newest_);
        if (count >= reg::ArchiveRingSize) {
            oldest_ = nextRing(oldest_);
        } else {
            ++count;
        }
    }
    setRecord(newest_, record);
}

void PanelSimulator::setArchive(std::uint16_t newest, std::uint16_t oldest, std::uint16_t count) {
    newest_ = newest;
    oldest_ = oldest;
    status_[reg::ArchiveCount] = count;
}

// Addresses outside the ring are ignored here, and reads of them return an empty record.
void PanelSimulator::setRecord(std::uint16_t address, const Record& record) {
    if (address >= RingFirst && address <= RingLast) {
        ring_[address - RingFirst] = record;
    }
}

const PanelSimulator::Record& PanelSimulator::record(std::uint16_t address) const {
    static const Record none{};
    return address >= RingFirst && address <= RingLast ? ring_[address - RingFirst] : none;
}

void PanelSimulator::clearArchive() {
    std::fill(ring_.begin(), ring_.end(), Record{});
    setArchive(RingFirst, RingFirst, 0);
}

} // namespace tarem::sim
