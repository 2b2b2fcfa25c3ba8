// A page description: the payload of a ".vuid" page, with the accessors the pages use.
// Indices are checked before use; a bad one fails a check and the accessor answers its
// fallback (null, 0 or false).
#ifndef VELTRA_SYSTEM_SERVERDATA_VTUIDESCRIPTION_H
#define VELTRA_SYSTEM_SERVERDATA_VTUIDESCRIPTION_H

#include <system/ServerData/VTAbstractServerData.h>

#include <optional>
#include <string>

extern const char* const KVTUIDescViewUIType;           // "uitype"
extern const char* const KVTUIDescUITypeGrouped;        // "groupedtable"
extern const char* const KVTUIDescUITypePlain;          // "plaintable"
extern const char* const KVTUIDescUITypeTopLevel;       // "toplevel"
extern const char* const KVTUIDescViewTitle;            // "title"
extern const char* const KVTUIDescViewGlobalNavUi;      // "uidata"
extern const char* const KVTUIDescViewGroups;           // "groups"
extern const char* const KVTUIDescGroupTitle;           // "title"
extern const char* const KVTUIDescGroupItems;           // "items"
extern const char* const KVTUIDescViewTabs;             // "tabs"
extern const char* const KVTUIDescCacheControl;         // "cache"
extern const char* const KVTUIDescCacheControlInitial;  // "basedata"
extern const char* const KVTUIDescCacheControlMutable;  // "mutable"
extern const char* const KVTUIDescCacheControlUpdateGlobalNav;  // "update_global_nav"
extern const char* const KVTUIDescCacheControlNoCache;  // "no_cache"
extern const char* const KVTUIDescElementType;          // "type"
extern const char* const KVTUIDescElementHref;          // "href"
extern const char* const KVTUIDescElementPrefetch;      // "prefetch"
extern const char* const KVTUIDescElementTypeSwitch;                // "form_switch"
extern const char* const KVTUIDescElementTypeSwitchWithImage;       // "form_switchwithimage"
extern const char* const KVTUIDescElementTypeSwitchPictureTwoline;  // "form_switchpicturetwoline_disc"
extern const char* const KVTUIDescElementTypeTextInput;             // "form_textinput"
extern const char* const KVTUIDescElementTypePasswordInput;         // "form_passwordinput"
extern const char* const KVTUIDescElementTypeImage;                 // "image"
extern const char* const KVTUIDescElementTypeOnlineStatus;          // "onlinestatus"
extern const char* const KVTUIDescElementTypeOneLineText;           // "onelinetext"
extern const char* const KVTUIDescElementTypeMultiLineText;         // "multilinetext"
extern const char* const KVTUIDescElementTypeStretchyText;          // "stretchytext"
extern const char* const KVTUIDescElementTypeButton;                // "button"
extern const char* const KVTUIDescElementTypeTab;                   // "tab"

class VTUIDescription : public VTAbstractServerData {
 public:
  /// A page for url (may be empty) with the fetch priority priority + subPriority. It
  /// carries no time.
  VTUIDescription(const platform::URL& url, int priority, int subPriority);

  /// The count of "groups"; 0 after a failed check when there are none.
  int numberOfGroups() const;
  /// The count of a group's "items".
  int itemsInGroup(int group) const;
  /// A group's "title".
  std::optional<std::string> titleForGroup(int group) const;
  /// An element object (borrowed; valid until the payload changes), or null.
  const nlohmann::json* elementForItemInGroup(int item, int group) const;
  /// An element's "type".
  std::optional<std::string> elementTypeForItemInGroup(int item, int group) const;
  /// Removes the element from its group's "items".
  void removeElementForItemInGroup(int item, int group);
  /// The "uidata" object (borrowed), or null.
  const nlohmann::json* flatUIElement() const;
  /// The page's "title".
  std::optional<std::string> viewTitle() const;

  /// Whether "cache" holds "basedata", "mutable" (or "no_cache"), "update_global_nav",
  /// "no_cache".
  bool isCacheControlInitial() const;
  bool isCacheControlMutable() const;
  bool isCacheControlUpdateGlobalNav() const;
  bool isCacheControlNoCache() const;

  /// Whether an element of a group links to "veltra://activateui" or
  /// "veltra://activateuiasguest".
  bool containsActivateUi() const;

  /// Queues the links of elements that have "prefetch" and "href" on the fetch queue
  /// (the service base followed by the "href"), with basePriority and the "prefetch"
  /// value as sub-priority; links already downloaded in this run are left alone.
  void queuePrefetchItemsWithBasePriority(int basePriority);

 private:
  const nlohmann::json* groups() const;  // the "groups" array, or null
  const nlohmann::json* group(int index, const char* operation, const char* boundsCheck) const;
  bool cacheControlContains(const char* word, const char* operation) const;
};

#endif
