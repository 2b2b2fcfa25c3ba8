// Reading and writing the client's JSON texts and CBOR archives, with the limits every
// outside document gets: nesting no deeper than VTConfig::MAX_JSON_DEPTH, strict syntax,
// and writing that never throws on a string that is not UTF-8.
#ifndef VELTRA_SYSTEM_VTJSON_H
#define VELTRA_SYSTEM_VTJSON_H

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

/// Parses JSON text. False (out null) when it is not one valid JSON value within the
/// limits; then why, when given, says what is wrong.
bool VTParseJSON(const char* data, size_t size, nlohmann::json& out, std::string* why = nullptr);
inline bool VTParseJSON(const std::string& text, nlohmann::json& out, std::string* why = nullptr) {
  return VTParseJSON(text.data(), text.size(), out, why);
}

/// Parses a CBOR document, as VTParseJSON does JSON text.
bool VTParseCBOR(const std::string& bytes, nlohmann::json& out);

/// The compact JSON text of a value; bytes of strings that are not UTF-8 become U+FFFD.
std::string VTDumpJSON(const nlohmann::json& value);

/// An integer from a JSON number, cut towards zero and held within the int range (0 for
/// anything but a number).
int VTJSONInt(const nlohmann::json& value);

// Members of outside documents, read without trusting their shape: each accessor takes
// any value, so a caller never checks for an object first.

/// The member key of object, borrowed from object; null when object is no object or
/// has no such member.
const nlohmann::json* VTJSONMember(const nlohmann::json& object, std::string_view key);
/// The string member key of object, borrowed from object; null when it is missing or is
/// no string.
const std::string* VTJSONText(const nlohmann::json& object, std::string_view key);
/// A copy of the string member key of object; "" when it is missing or is no string.
std::string VTJSONStringOf(const nlohmann::json& object, std::string_view key);

#endif
