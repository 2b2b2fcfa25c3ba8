#ifndef GAME_TEXTGROUP_H
#define GAME_TEXTGROUP_H

#include <lang/HashTable.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace game {

class TextGroupSet;

/// The texts of one language, by identifier. Filled by game::TextGroupSet when it
/// loads a language. Main thread only.
class TextGroup : public lang::Object {
 public:
  /// An empty group.
  TextGroup();
  ~TextGroup() override;

  /// The identifier's text. An identifier without one is first entered with itself as
  /// its text, so a missing text shows as its identifier. The reference stays valid
  /// while the group lives (later calls never move it).
  const lang::String& get(const lang::String& id);

 private:
  friend class TextGroupSet;

  // One text, kept in its own block so that references handed out by get survive the
  // table's growth.
  struct Text : public lang::Object {
    explicit Text(const lang::String& text) : value(text) {}
    lang::String value;
  };

  lang::Hashtable<lang::String, lang::Ptr<Text> > m_texts;  // text of each identifier

  /// Sets the identifier's text, replacing an earlier one.
  void set(const lang::String& id, const lang::String& text);

  TextGroup(const TextGroup&) = delete;
  TextGroup& operator=(const TextGroup&) = delete;
};

}  // namespace game

#endif
