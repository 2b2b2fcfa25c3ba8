/*
 * Parses one anchor keyword into either the vertical or the horizontal part of an Anchor by
 * looking it up in a fixed table. A call sets only the part that its keyword names, so setting
 * both parts takes two calls.
 */
#include <game/Anchor.h>

#include <lang/Exception.h>
#include <lang/Format.h>

#include <cstring>

namespace game {

namespace {

struct Keyword {
  const char* text;
  bool vertical;  // which part it sets
  int value;
};

const Keyword s_keywords[] = {
    {"TOP", true, Anchor::TOP},       {"VCENTER", true, Anchor::VCENTER}, {"BOTTOM", true, Anchor::BOTTOM},
    {"BASELINE", true, Anchor::BASELINE}, {"VPIVOT", true, Anchor::VPIVOT}, {"LEFT", false, Anchor::LEFT},
    {"HCENTER", false, Anchor::HCENTER}, {"RIGHT", false, Anchor::RIGHT},  {"HPIVOT", false, Anchor::HPIVOT},
};

}  // namespace

void Anchor::fromString(const char* keyword) {
  // A null or empty keyword leaves the anchor as it is, without an error.
  if (!keyword || !*keyword) return;
  for (const Keyword& k : s_keywords) {
    if (std::strcmp(k.text, keyword) != 0) continue;
    (k.vertical ? m_vertical : m_horizontal) = k.value;
    return;
  }
  // Reached only when no table entry matches; the match is exact and case-sensitive.
  lang::throwError(lang::Exception(lang::Format("Invalid anchor: {0}", keyword)));
}

}  // namespace game
