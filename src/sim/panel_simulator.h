#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarem::sim {

// The panel at the far end of the line, as a pure function of its state: request bytes
// in, answer bytes out. A MODBUS-RTU slave (functions 3, 6, 16) with the panel's register
// map, commands and event archive, and a bootloader mode that takes the upgrade frames.
//
// Commands act on the status block: sound off switches the siren relays (bits 3 and 4 of
// register 20) off; a reset returns every loop that is not disarmed to normal (3), the
// relays to "norm" only and the ASPT flags to 0; a fault reset returns the supervised
// inputs and the loops in short circuit, open circuit or violation to normal; a loop reset
// sets the loop normal, disarm sets it to 129 and arm to 132.
//
// Exception codes: 0x01 for an unknown function, 0x02 for a register outside the map (or a
// protected register written without the unlock), 0x03 for a value or quantity the panel
// does not accept.
// Whether a frame is the bootloader's flash frame 0 with its CRC.
bool isFirstFlashFrame(std::span<const std::uint8_t> frame);

class PanelSimulator {
public:
    using Record = std::array<std::uint8_t, 9>;

    static constexpr std::uint8_t IllegalFunction = 0x01;
    static constexpr std::uint8_t IllegalDataAddress = 0x02;
    static constexpr std::uint8_t IllegalDataValue = 0x03;

    static constexpr std::size_t FlashSize = 61440;
    static constexpr std::size_t EepromSize = 2048;
    static constexpr std::uint32_t BootloaderBaud = 115200;

    // Address 247, 9600 baud, model 22, every loop normal, supply and housing normal,
    // factory parameters, an empty archive, the clock at 12:00:00 on 1.1.2025 at time 0.
    PanelSimulator();

    // Handles one complete frame received at nowMs (the time its last byte came) and
    // returns the answer; empty means no answer (broadcast, other address, bad CRC,
    // malformed frame). Address and baud changes take effect after the answer.
    std::vector<std::uint8_t> process(std::span<const std::uint8_t> request, std::int64_t nowMs);

    std::uint8_t address() const { return address_; }
    void setAddress(std::uint8_t address) { address_ = address; }
    // The baud rate the panel listens at: 115200 while in the bootloader.
    std::uint32_t baudRate() const;
    void setBaudRate(std::uint32_t baud) { baud_ = baud; }

    // Holding register as function 3 would read it (the clock at the last time seen).
    std::uint16_t reg(std::uint16_t r) const;
    // Sets a register directly, bypassing the write rules (1 and 2 set address and baud
    // index, 25 the archive count, 26..31 the clock fields, 9692/9693 the pointers).
    void setReg(std::uint16_t r, std::uint16_t v);

    void setModel(std::uint16_t code) { model_ = code; }
    void setLoopState(int loop, std::uint8_t code);
    // Sets the panel clock to h:m:s day.month.(2000 + year2) at nowMs; from then on it
    // runs with the time given to process().
    void setClock(int h, int m, int s, int day, int month, int year2, std::int64_t nowMs);
    // The time the clock reads: the last nowMs seen by process() or setClock().
    void setNow(std::int64_t nowMs);

    // --- Event archive: a ring of 1500 records at 8192..9691 ---
    // Appends a record after the newest one; a full ring drops the oldest.
    void addEvent(const Record& record);
    // Raw pointers and count, for tests that need a particular ring layout.
    void setArchive(std::uint16_t newest, std::uint16_t oldest, std::uint16_t count);
    void setRecord(std::uint16_t address, const Record& record);
    const Record& record(std::uint16_t address) const;

    // --- Bootloader mode ---
    void enterBootloader();
    bool inBootloader() const { return bootloader_; }
    const std::vector<std::uint8_t>& flashImage() const { return flash_; }
    const std::vector<std::uint8_t>& eepromImage() const { return eeprom_; }
    int bootloaderFramesAccepted() const { return framesAccepted_; }
    // The finish frame has been taken; the panel then runs its MODBUS slave again.
    bool bootloaderFinished() const { return bootloaderFinished_; }
    // The next n frames the bootloader would take are answered 07 A5 00 (taken all the
    // same); the three bytes are no acknowledgement, so the tool sends the frame again.
    void setBootloaderTrailingByte(int frames) { trailingByteFrames_ = frames; }
    // The next n frames the bootloader would take are lost: neither taken nor answered.
    void setBootloaderSilent(int frames) { silentFrames_ = frames; }
    // A valid flash frame 0 that reaches the MODBUS slave restarts the panel into its
    // bootloader, which takes that frame: as if the technician had restarted the panel in
    // bootloader mode just before the upgrade.
    void setEnterBootloaderOnUpgrade(bool enter) { enterOnUpgrade_ = enter; }
    // The CRC-16 that the three copies at EEPROM 2042..2047 hold, when all three agree.
    std::optional<std::uint16_t> eepromImageCrc() const;

private:
    std::vector<std::uint8_t> processModbus(std::span<const std::uint8_t> frame);
    std::vector<std::uint8_t> processBootloader(std::span<const std::uint8_t> frame);
    std::vector<std::uint8_t> readRegisters(std::span<const std::uint8_t> frame);
    std::vector<std::uint8_t> writeRegister(std::span<const std::uint8_t> frame);
    std::vector<std::uint8_t> writeRegisters(std::span<const std::uint8_t> frame);
    // Applies one function-6 write; returns 0 or an exception code.
    std::uint8_t applyWrite(std::uint16_t r, std::uint16_t v);
    std::uint8_t applyCommand(std::uint16_t r, std::uint16_t v);
    bool setClockField(std::uint16_t r, std::uint16_t v);
    void factoryReset();
    void clearArchive();
    std::int64_t clockSeconds() const;

    std::uint8_t address_ = 247;
    std::uint32_t baud_ = 9600;
    std::uint16_t model_ = 22;
    std::array<std::uint16_t, 32> status_{};
    std::array<std::uint16_t, 160> config_{}; // registers 256..415
    std::vector<Record> ring_;
    std::uint16_t newest_ = 8192;
    std::uint16_t oldest_ = 8192;
    bool unlocked_ = false;
    // Clock: seconds since 2000-01-01 00:00:00 at clockBaseMs_.
    std::int64_t clockBase_ = 0;
    std::int64_t clockBaseMs_ = 0;
    std::int64_t nowMs_ = 0;
    // A change of address or baud answered at the old setting, applied after the answer.
    std::uint8_t pendingAddress_ = 0;
    std::uint32_t pendingBaud_ = 0;

    bool bootloader_ = false;
    bool bootloaderFinished_ = false;
    int framesAccepted_ = 0;
    int trailingByteFrames_ = 0;
    int silentFrames_ = 0;
    bool enterOnUpgrade_ = false;
    std::vector<std::uint8_t> flash_;
    std::vector<std::uint8_t> eeprom_;
};

} // namespace tarem::sim
