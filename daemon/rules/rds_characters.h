/* RDS texts in the RDS basic character table: one byte for each character, with the code
 * points of the table's glyphs. Texts arrive as UTF-8; a character the table lacks, and a byte
 * that does not belong to a well-formed UTF-8 sequence, are sent as a space. */
#ifndef KESA_RDS_CHARACTERS_H
#define KESA_RDS_CHARACTERS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kesa {

/* The table's byte for a code point; nothing when the table lacks it. */
std::optional<uint8_t> rds_byte(char32_t code_point);

/* The characters of a UTF-8 text as the conversion counts them: each well-formed sequence is
 * one, and so is each byte outside one. It is the length of rds_bytes(utf8). */
std::size_t rds_character_count(std::string_view utf8);

/* The text in the table, one byte for each character. */
std::string rds_bytes(std::string_view utf8);

} // namespace kesa

#endif
