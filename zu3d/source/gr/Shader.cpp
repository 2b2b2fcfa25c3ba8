/*
 * Base shader object and the names of its parameter types; toString maps a parameter to its name
 * and turns any value outside the table's range into an empty string.
 */
#include <gr/Shader.h>

namespace gr {

// Indexed directly by ParamType in toString, so the order must follow the enum.
const char* const PARAM_NAMES[Shader::PARAM_COUNT] = {
    "NONE",    "CAMERAP", "WORLDTM", "VIEWTM",  "VIEWTMINV", "VIEWPROJTM", "PROJTM",
    "TOTALTM", "BONEWORLDTM", "TIME", "LIGHTP0", "LIGHTP1", "LIGHTP2", "LIGHTP3",
    "LIGHTP4", "LIGHTP5", "LIGHTP6", "LIGHTP7", "LIGHTC0", "LIGHTC1", "LIGHTC2",
    "LIGHTC3", "LIGHTC4", "LIGHTC5", "LIGHTC6", "LIGHTC7"};

Shader::Shader() : ContextObject(CLASSID_SHADER) {}

Shader::~Shader() {}

const char* Shader::toString(ParamType param) {
  if (param < 0 || param >= PARAM_COUNT) return "";
  return PARAM_NAMES[param];
}

}  // namespace gr
