// The form values of one page: "formid" -> value (a number 0 or 1 for a switch, a string
// for a text field). The page's controller makes it; the page's skinned views share it, so
// a view that outlives its page still writes into a live model, never a released one.
// Main thread only.
#ifndef VELTRA_SYSTEM_UI_SKINNING_VTFORMMODEL_H
#define VELTRA_SYSTEM_UI_SKINNING_VTFORMMODEL_H

#include <lang/Object.h>

#include <nlohmann/json.hpp>

class VTFormModel : public lang::Object {
 public:
  /// A JSON object.
  nlohmann::json values = nlohmann::json::object();
};

#endif
