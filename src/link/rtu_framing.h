#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tarem::link {

// Whether the last two bytes are the CRC of the ones before them, low byte first.
bool CrcMatches(std::span<const std::uint8_t> frame);

// The length an answer's own first bytes call for, by its function: a read (3) its byte
// count and five, a write (6, 16) eight, an exception five. nullopt for a function the
// tool never asks for, or before the byte count has come.
std::optional<std::size_t> AnswerLengthByFunction(std::span<const std::uint8_t> bytes);

// The bytes are one whole answer by their own framing: the length their function calls
// for and a good CRC.
bool WholeAnswer(std::span<const std::uint8_t> bytes);

} // namespace tarem::link
