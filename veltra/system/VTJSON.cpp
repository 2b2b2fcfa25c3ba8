// JSON and CBOR through nlohmann-json's event parser, with a depth limit: the library
// builds values without recursion, but a document nested a million deep still costs
// memory and makes later recursive walks (writing, comparing) overflow the stack.

#include <system/VTConfig.h>
#include <system/VTJSON.h>

#include <lang/Math.h>

#include <climits>

namespace {

using json = nlohmann::json;

// Passes every parse event to the library's DOM builder. Before each object or array start, it
// counts the depth and refuses the event once the limit is passed.
class LimitedBuilder {
 public:
  // false turns off exceptions in the DOM builder, so its errors surface through return values and
  // is_errored.
  explicit LimitedBuilder(json& result) : m_dom(result, false) {}

  bool null() { return m_dom.null(); }
  bool boolean(bool v) { return m_dom.boolean(v); }
  bool number_integer(json::number_integer_t v) { return m_dom.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return m_dom.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return m_dom.number_float(v, s); }
  bool string(json::string_t& v) { return m_dom.string(v); }
  bool binary(json::binary_t& v) { return m_dom.binary(v); }
  bool start_object(std::size_t n) { return enter() && m_dom.start_object(n); }
  bool key(json::string_t& v) { return m_dom.key(v); }
  // Undoes the increment made in enter, so the depth tracks the open containers.
  bool end_object() {
    --m_depth;
    return m_dom.end_object();
  }
  bool start_array(std::size_t n) { return enter() && m_dom.start_array(n); }
  bool end_array() {
    --m_depth;
    return m_dom.end_array();
  }
  // Keeps the library's message so parseLimited can report it.
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    m_failed = true;
    m_why = e.what();
    return m_dom.parse_error(position, token, e);
  }
  bool failed() const { return m_failed || m_dom.is_errored(); }
  const std::string& why() const { return m_why; }

 private:
  nlohmann::detail::json_sax_dom_parser<json> m_dom;
  int m_depth = 0;
  bool m_failed = false;
  std::string m_why;

  // With a limit of 64, sixty-four nested containers are accepted. The sixty-fifth start returns
  // false and aborts the parse.
  bool enter() {
    if (++m_depth <= VTConfig::MAX_JSON_DEPTH) return true;
    m_failed = true;
    m_why = "objects and arrays nested deeper than " + std::to_string(VTConfig::MAX_JSON_DEPTH) + " levels";
    return false;
  }
};

template <class Parse>
bool parseLimited(json& out, std::string* why, Parse parse) {
  // Builds into a local value, so out receives either a complete document or null.
  json result;
  LimitedBuilder builder(result);
  bool ok = false;
  std::string error;
  try {
    // Success needs both the parser's own result and no error recorded by the builder.
    ok = parse(builder) && !builder.failed();
  } catch (const json::exception& e) {
    ok = false;
    error = e.what();
  }
  out = ok ? std::move(result) : json();
  // The reason is chosen in order: the builder's message, then the exception's text, then a
  // generic phrase.
  if (!ok && why) *why = !builder.why().empty() ? builder.why() : !error.empty() ? error : "not one JSON value";
  return ok;
}

}  // namespace

bool VTParseJSON(const char* data, size_t size, json& out, std::string* why) {
  return parseLimited(out, why, [&](LimitedBuilder& b) {
    // The final true makes content after the value an error.
    return json::sax_parse(data, data + size, &b, json::input_format_t::json, true);
  });
}

bool VTParseCBOR(const std::string& bytes, json& out) {
  return parseLimited(out, nullptr, [&](LimitedBuilder& b) {
    return json::sax_parse(bytes.begin(), bytes.end(), &b, json::input_format_t::cbor, true);
  });
}

// Invalid UTF-8 is replaced instead of throwing. The output is compact, and non-ASCII is kept as
// is.
std::string VTDumpJSON(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

int VTJSONInt(const json& value) {
  if (value.is_number_integer()) {
    const long long v = value.is_number_unsigned() ? (long long)std::min<json::number_unsigned_t>(value.get<json::number_unsigned_t>(), LLONG_MAX)
                                                   : value.get<long long>();
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
  }
  if (value.is_number_float()) return lang::Math::saturateToInt(value.get<double>());
  // Strings, booleans, null, objects and arrays all read as 0.
  return 0;
}

const json* VTJSONMember(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  // Null when the value is not an object or lacks the key. Otherwise the pointer points into the
  // object.
  return it == object.end() ? nullptr : &*it;
}

const std::string* VTJSONText(const json& object, std::string_view key) {
  const json* value = VTJSONMember(object, key);
  // A member that exists but is not a string also gives null.
  return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

std::string VTJSONStringOf(const json& object, std::string_view key) {
  const std::string* text = VTJSONText(object, key);
  // Returns a copy, or "" when the member is missing or not a string.
  return text ? *text : std::string();
}
