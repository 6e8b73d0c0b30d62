#pragma once

#include "sim/panel_simulator.h"

#include <string>

namespace tarem::sim {

// Writes the image the bootloader has assembled: the 61440 flash bytes, then the 2048
// EEPROM bytes. False with the reason in error when the file cannot be written.
bool writeAssembledImage(const PanelSimulator& panel, const std::string& path, std::string& error);

// One line about the assembled image: whether the CRC of its flash bytes equals the three
// copies the EEPROM holds at 2042..2047.
std::string describeAssembledImage(const PanelSimulator& panel);

// Compares the assembled image with a packed image file (flash bytes, their CRC, then up
// to 2048 EEPROM bytes): what the bootloader should hold is the file's flash, and its
// EEPROM bytes padded with FF and the CRC three times at 2042..2047. One line saying
// whether they match byte for byte, or where they first differ.
std::string compareWithPackedFile(const PanelSimulator& panel, const std::string& path);

} // namespace tarem::sim
