// Page descriptions: accessors over the payload and prefetching of linked pages.

#include <system/HTTP/VTFetchManager.h>
#include <system/ServerData/VTUIDescription.h>
#include <system/Session/VTServiceConfig.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <utility>
#include <vector>

// Keys and values read from a page payload. The cache-control words are matched as substrings of
// the "cache" text.
const char* const KVTUIDescViewUIType = "uitype";
const char* const KVTUIDescUITypeGrouped = "groupedtable";
const char* const KVTUIDescUITypePlain = "plaintable";
const char* const KVTUIDescUITypeTopLevel = "toplevel";
const char* const KVTUIDescViewTitle = "title";
const char* const KVTUIDescViewGlobalNavUi = "uidata";
const char* const KVTUIDescViewGroups = "groups";
const char* const KVTUIDescGroupTitle = "title";
const char* const KVTUIDescGroupItems = "items";
const char* const KVTUIDescViewTabs = "tabs";
const char* const KVTUIDescCacheControl = "cache";
const char* const KVTUIDescCacheControlInitial = "basedata";
const char* const KVTUIDescCacheControlMutable = "mutable";
const char* const KVTUIDescCacheControlUpdateGlobalNav = "update_global_nav";
const char* const KVTUIDescCacheControlNoCache = "no_cache";
const char* const KVTUIDescElementType = "type";
const char* const KVTUIDescElementHref = "href";
const char* const KVTUIDescElementPrefetch = "prefetch";
const char* const KVTUIDescElementTypeSwitch = "form_switch";
const char* const KVTUIDescElementTypeSwitchWithImage = "form_switchwithimage";
const char* const KVTUIDescElementTypeSwitchPictureTwoline = "form_switchpicturetwoline_disc";
const char* const KVTUIDescElementTypeTextInput = "form_textinput";
const char* const KVTUIDescElementTypePasswordInput = "form_passwordinput";
const char* const KVTUIDescElementTypeImage = "image";
const char* const KVTUIDescElementTypeOnlineStatus = "onlinestatus";
const char* const KVTUIDescElementTypeOneLineText = "onelinetext";
const char* const KVTUIDescElementTypeMultiLineText = "multilinetext";
const char* const KVTUIDescElementTypeStretchyText = "stretchytext";
const char* const KVTUIDescElementTypeButton = "button";
const char* const KVTUIDescElementTypeTab = "tab";

namespace {

using json = nlohmann::json;

// Copies the text that the JSON helpers point into, so the result stays valid after the payload
// changes.
std::optional<std::string> optionalOf(const std::string* text) {
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

// A group's elements, or null when it has none.
const json* itemsOf(const json& group) {
  // A missing or non-array "items" counts as no elements, and no check fails.
  const json* items = VTJSONMember(group, KVTUIDescGroupItems);
  return items && items->is_array() ? items : nullptr;
}

}  // namespace

// The record has no time stamp until an envelope supplies one. Priority and sub-priority add, so
// 10 and 3 give 13.
VTUIDescription::VTUIDescription(const platform::URL& url, int priority, int subPriority) : VTAbstractServerData(false) {
  set_url(url);
  set_fetchPriority(priority + subPriority);
  set_dataType(VTDataTypeUIDescription);
}

const json* VTUIDescription::groups() const {
  // Null when "groups" is missing or is not an array; each caller either reports that or treats it
  // as empty.
  const json* found = VTJSONMember(_mainDataDictionary(), KVTUIDescViewGroups);
  return found && found->is_array() ? found : nullptr;
}

// The group at index, or null after the failed checks named after operation.
const json* VTUIDescription::group(int index, const char* operation, const char* boundsCheck) const {
  const json* all = groups();
  // boundsCheck is the whole message. It is used when there are no groups or the index falls
  // outside 0 to size-1: with 3 groups, both index 3 and index -1 fail here.
  if (!all || index < 0 || size_t(index) >= all->size()) {
    VTCheckFailed("%s", boundsCheck);
    return nullptr;
  }
  const json& found = (*all)[size_t(index)];
  // A group entry that is not an object fails a separate check, which names the operation and the
  // index.
  if (!found.is_object()) {
    VTCheckFailed("[VTUIDescription] no group in %s %d", operation, index);
    return nullptr;
  }
  return &found;
}

int VTUIDescription::numberOfGroups() const {
  // No payload gives 0 silently, while a payload without a groups array gives 0 after a failed
  // check.
  if (!dataAvailable()) return 0;
  const json* all = groups();
  if (!all) {
    VTCheckFailed("[VTUIDescription] no groups in numberOfGroups");
    return 0;
  }
  return int(all->size());
}

int VTUIDescription::itemsInGroup(int index) const {
  if (!dataAvailable()) return 0;
  const json* g = group(index, "itemsInGroup", "[VTUIDescription] itemsInGroup out of bounds");
  if (!g) return 0;
  const json* items = itemsOf(*g);
  // A valid group without an items array has 0 items, and no check fails.
  return items ? int(items->size()) : 0;
}

std::optional<std::string> VTUIDescription::titleForGroup(int index) const {
  if (!dataAvailable()) return std::nullopt;
  const json* g = group(index, "titleForGroup", "[VTUIDescription] titleForGroup out of bounds");
  // A missing or non-text title gives no value.
  return g ? optionalOf(VTJSONText(*g, KVTUIDescGroupTitle)) : std::nullopt;
}

const json* VTUIDescription::elementForItemInGroup(int item, int index) const {
  if (!dataAvailable()) {
    VTCheckFailed("[VTUIDescription] no main dictionary on elementForItem");
    return nullptr;
  }
  const json* g = group(index, "elementForItem", "[VTUIDescription] elementForItem out of bounds (group)");
  if (!g) return nullptr;
  const json* items = itemsOf(*g);
  if (!items || item < 0 || size_t(item) >= items->size()) {
    VTCheckFailed("[VTUIDescription] elementForItem out of bounds (item)");
    return nullptr;
  }
  const json& element = (*items)[size_t(item)];
  // An element that is not an object gives null without a failed check, unlike an index out of
  // range.
  return element.is_object() ? &element : nullptr;
}

std::optional<std::string> VTUIDescription::elementTypeForItemInGroup(int item, int index) const {
  if (!dataAvailable()) {
    VTCheckFailed("[VTUIDescription] no main dictionary on elementTypeForItem");
    return std::nullopt;
  }
  const json* g = group(index, "elementTypeForItem", "[VTUIDescription] elementTypeForItem out of bounds (group)");
  if (!g) return std::nullopt;
  const json* items = itemsOf(*g);
  if (!items || item < 0 || size_t(item) >= items->size()) {
    VTCheckFailed("[VTUIDescription] elementTypeForItem out of bounds (item)");
    return std::nullopt;
  }
  // The type is read even when the element is not an object; a missing or non-text type gives no
  // value.
  return optionalOf(VTJSONText((*items)[size_t(item)], KVTUIDescElementType));
}

void VTUIDescription::removeElementForItemInGroup(int item, int index) {
  if (!dataAvailable()) {
    VTCheckFailed("[VTUIDescription] no main dictionary on removeElementForItem");
    return;
  }
  // group() has checked the index and that the groups array and the group exist, so the chain
  // below reaches existing entries through the mutable payload.
  if (!group(index, "removeElementForItem", "[VTUIDescription] removeElementForItem out of bounds (group)")) return;
  json& items = _mainDataDictionary()[KVTUIDescViewGroups][size_t(index)][KVTUIDescGroupItems];
  if (!items.is_array() || item < 0 || size_t(item) >= items.size()) {
    VTCheckFailed("[VTUIDescription] removeElementForItem out of bounds (item)");
    return;
  }
  // Later items move down by one, so the indices within the group change after a removal.
  items.erase(items.begin() + item);
}

const json* VTUIDescription::flatUIElement() const {
  if (!dataAvailable()) {
    VTCheckFailed("[VTUIDescription] no main dictionary on flatUIElement");
    return nullptr;
  }
  const json* element = VTJSONMember(_mainDataDictionary(), KVTUIDescViewGlobalNavUi);
  // "uidata" must be an object; anything else gives null, and no check fails.
  return element && element->is_object() ? element : nullptr;
}

std::optional<std::string> VTUIDescription::viewTitle() const { return optionalOf(VTJSONText(_mainDataDictionary(), KVTUIDescViewTitle)); }

bool VTUIDescription::cacheControlContains(const char* word, const char* operation) const {
  if (!dataAvailable()) return false;
  const std::string* control = VTJSONText(_mainDataDictionary(), KVTUIDescCacheControl);
  if (!control) {
    VTCheckFailed("[VTUIDescription] no cache control in dict on %s", operation);
    return false;
  }
  // This is a substring search: "basedata,mutable" contains both words, and a word inside a longer
  // word also matches.
  return control->find(word) != std::string::npos;
}

bool VTUIDescription::isCacheControlInitial() const { return cacheControlContains(KVTUIDescCacheControlInitial, "isCacheControlInitial"); }

bool VTUIDescription::isCacheControlMutable() const {
  if (!dataAvailable()) return false;
  const std::string* control = VTJSONText(_mainDataDictionary(), KVTUIDescCacheControl);
  if (!control) {
    VTCheckFailed("[VTUIDescription] no cache control in dict on isCacheControlMutable");
    return false;
  }
  // A "no_cache" page also counts as mutable, so "no_cache" alone makes both this and
  // isCacheControlNoCache true.
  return control->find(KVTUIDescCacheControlMutable) != std::string::npos ||
         control->find(KVTUIDescCacheControlNoCache) != std::string::npos;
}

bool VTUIDescription::isCacheControlUpdateGlobalNav() const {
  return cacheControlContains(KVTUIDescCacheControlUpdateGlobalNav, "isCacheControlUpdateGlobalNav");
}

bool VTUIDescription::isCacheControlNoCache() const { return cacheControlContains(KVTUIDescCacheControlNoCache, "isCacheControlNoCache"); }

bool VTUIDescription::containsActivateUi() const {
  const json* all = groups();
  if (!all) return false;
  for (const json& g : *all) {
    const json* items = itemsOf(g);
    if (!items) continue;
    for (const json& element : *items) {
      const std::string* href = VTJSONText(element, KVTUIDescElementHref);
      // Only these two exact links count; any other text, including either link with extra
      // characters, does not.
      if (href && (*href == "veltra://activateui" || *href == "veltra://activateuiasguest")) return true;
    }
  }
  return false;
}

void VTUIDescription::queuePrefetchItemsWithBasePriority(int basePriority) {
  const VTServiceConfig* config = VTServiceConfig::current();
  const json* all = groups();
  // Without a service configuration or a groups array, nothing is queued.
  if (!config || !all) return;
  // Queueing may answer at once and so run observers that change this page: collect the
  // links first.
  std::vector<std::pair<std::string, int>> links;
  for (const json& g : *all) {
    const json* items = itemsOf(g);
    if (!items) continue;
    for (const json& element : *items) {
      const json* prefetch = VTJSONMember(element, KVTUIDescElementPrefetch);
      const std::string* href = VTJSONText(element, KVTUIDescElementHref);
      // Only elements with a numeric "prefetch" and a text "href" are collected; all others are
      // skipped.
      if (prefetch && prefetch->is_number() && href) links.emplace_back(*href, VTJSONInt(*prefetch));
    }
  }
  VTFetchManager* fetch = VTFetchManager::sharedInstance();
  for (const auto& link : links) {
    // The href is taken as a path and appended to the service base. An address that parses as
    // empty is skipped.
    const platform::URL url(config->serviceBase() + link.first);
    if (url.empty()) continue;
    lang::Ptr<VTAbstractServerData> record = fetch->serverDataForURL(url);
    // A record already downloaded in this run is not fetched again. An existing record that is not
    // fresh is queued again rather than replaced, so its payload is kept meanwhile.
    if (record && record->_freshThisSession()) continue;
    if (!record) record = new VTUIDescription(url, basePriority, link.second);
    // The queue receives the base priority and the element's own sub-priority as separate values.
    fetch->queueServerDataForFetchWithPriorityAndSubPriority(record, basePriority, link.second);
  }
}
