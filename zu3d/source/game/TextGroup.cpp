#include <game/TextGroup.h>

namespace game {

TextGroup::TextGroup() {}

TextGroup::~TextGroup() {}

const lang::String& TextGroup::get(const lang::String& id) {
  // containsKey first: operator[] may grow the table even for a key that is present.
  if (!m_texts.containsKey(id)) m_texts[id] = new Text(id);
  return m_texts.get(id)->value;
}

void TextGroup::set(const lang::String& id, const lang::String& text) { m_texts[id] = new Text(text); }

}  // namespace game
