// Reading and writing the client's JSON texts and CBOR archives, with the limits every
// outside document gets: nesting no deeper than VTConfig::MAX_JSON_DEPTH, strict syntax,
// and writing that never throws on a string that is not UTF-8.
#ifndef VELTRA_SYSTEM_VTJSON_H
#define VELTRA_SYSTEM_VTJSON_H

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

/// Parses JSON text. False (out null) when it is not one valid JSON value within the
/// limits.
bool VTParseJSON(const char* data, size_t size, nlohmann::json& out);
inline bool VTParseJSON(const std::string& text, nlohmann::json& out) { return VTParseJSON(text.data(), text.size(), out); }

/// Parses a CBOR document, as VTParseJSON does JSON text.
bool VTParseCBOR(const std::string& bytes, nlohmann::json& out);

/// The compact JSON text of a value; bytes of strings that are not UTF-8 become U+FFFD.
std::string VTDumpJSON(const nlohmann::json& value);

/// An integer from a JSON number, cut towards zero and held within the int range (0 for
/// anything but a number).
int VTJSONInt(const nlohmann::json& value);

#endif
