// The current theme of the client's interface: where its skin descriptions and images
// come from, its colours and table settings, and the page descriptions of the built-in
// dialogs.
//
// A local theme is the zip archive "<name>.veltratheme" in the application bundle (the
// platform's bundle folder),
// unpacked on first use into the folder "veltra_themes/<name>" of the documents folder;
// its one top-level folder (beside an optional "__MACOSX") is the content folder. A theme
// named by an "https://" address is read from there on every lookup. Unpacking is
// defended: entries that are links, absolute or climb out with "..", archives beyond
// VTConfig's entry and byte limits, and damaged archives are refused whole; an archive
// unpacks into a private folder that is renamed into place only once all of it is there
// and synced to the disk, so that neither a kill nor a power loss leaves a partial theme
// that counts as unpacked.
//
// Main thread only; every read is synchronous (a remote theme's reads turn the main run
// loop until the answer comes or the request times out: see the warning at the lookups).
#ifndef VELTRA_SYSTEM_UI_THEMING_VTTHEMING_H
#define VELTRA_SYSTEM_UI_THEMING_VTTHEMING_H

#include <system/ServerData/VTUIDescription.h>

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <ui/Color.h>
#include <ui/Geometry.h>
#include <ui/Image.h>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

/// Table separators, from the master skin's "tableitemshaveseparator".
enum VTTableSeparatorStyle { VTTableSeparatorStyleNone = 0, VTTableSeparatorStyleSingleLine = 1 };
/// Scroll indicators, from the master skin's "tablescrollindicatorcolor".
enum VTScrollIndicatorStyle { VTScrollIndicatorStyleBlack = 0, VTScrollIndicatorStyleWhite = 1 };

extern const char* const KVTThemeRootFolder;    // "veltra_themes"
extern const char* const KVTThemeArchiveSuffix; // ".veltratheme"
extern const char* const KVTSkinSuffix;         // ".vtd"
extern const char* const KVTThemeImagePrefix;   // "theme://"
extern const char* const KVTMasterSkin;         // "master"

class VTTheming : public lang::Object {
 public:
  /// The singleton, made on first use with nothing known.
  static VTTheming* sharedInstance();
  /// Lets the singleton go; the next use makes a fresh one.
  static void releaseSharedInstance();

  // ---- Theme selection and the local store ------------------------------------------

  /// Selects the theme and unpacks it when its content folder is missing: every unpacked
  /// theme is removed first. An "https://" address is a remote theme; "http://" is
  /// refused (logged; lookups then give nothing); a local name must be one folder name.
  void setCurrentTheme(const std::string& name);
  /// The content folder of the current local theme; "" when there is none.
  std::string currentThemePath();
  /// The documents folder, "/", "veltra_themes".
  static std::string themeRootPath();
  /// Whether the current theme's content folder exists (the argument is not used).
  bool isThemeAvailableLocally(const std::string& name);
  /// Unpacks the theme's archive from the bundle; false, after a failed check, when it
  /// is missing, unreadable, damaged or refused.
  bool unzipThemeToLocalStore(const std::string& name);
  /// Removes the item at path, a folder with everything in it; errors are ignored.
  static void deleteFilesInFolder(const std::string& path);

  // ---- Lookups ------------------------------------------------------------------------
  //
  // @warning With a remote theme, getSkinDescription, getImageFromPath, the master skin's
  // getters and getMasterDictionary's first read turn the main run loop inside the call
  // (VTFetchSynchronously): timers, notifications and connection callbacks may run and
  // re-enter the caller (a view being drawn, a controller being laid out) before it
  // returns. Hold a reference to what must outlive the call.

  /// The skin description (a JSON object) named skin; null when it is missing, is no JSON
  /// object, or the name is not letters, digits, '_' and '-'.
  nlohmann::json getSkinDescription(const std::string& skin);
  /// The "master" skin, read on first use and kept; null while there is none.
  const nlohmann::json& getMasterDictionary();
  /// The image at a theme path ("theme://" removed when it starts the path; the rest must
  /// stay inside the content folder); null when there is none or it is no picture within
  /// VTImage's limits.
  lang::Ptr<ui::Image> getImageFromPath(const std::string& path);
  /// RRGGBB or RRGGBBAA: each pair read as a hexadecimal number (as far as hexadecimal
  /// digits go) divided by 256 ("FF" is 0.99609375); alpha 1 without the fourth pair.
  /// Any other length fails a check and gives no colour.
  static std::optional<ui::Color> uiColorFromString(const std::string& text);
  /// The colour of the master skin's entry under key; none without one.
  std::optional<ui::Color> getMasterConfigShortcutColorFromId(const std::string& key);
  std::optional<ui::Color> getMasterConfigTableBackgroundColour();
  std::optional<ui::Color> getMasterConfigTableItemSeparatorColor();
  VTTableSeparatorStyle getMasterConfigTableSeparatorStyle();
  int getMasterConfigTableHeaderHeight();
  VTScrollIndicatorStyle getMasterConfigScrollIndicatorStyle();
  /// The first item of the skin's "items" whose "id" is id (borrowed from skin); null.
  static const nlohmann::json* itemForIdInSkinDescription(const std::string& id, const nlohmann::json& skin);
  /// Whether some item of the skin is of the type "stretchytext".
  static bool itemIsStretchy(const nlohmann::json& skin);
  /// The item's rectangle: "x" and "y" (positive infinity when missing), "w" and "h" (0
  /// when missing), in points.
  static ui::Rect dimensionsFromItem(const nlohmann::json& item);
  /// True only for the session's current interface orientation.
  bool shouldAutorotateToInterfaceOrientationStockAnswer(int orientation);

  // ---- Built-in page descriptions -----------------------------------------------------

  lang::Ptr<VTUIDescription> uiDescriptionForOneButtonDialogWithTitleBodyButton1(const std::string& title,
                                                                                 const std::string& body,
                                                                                 const std::string& button1);
  lang::Ptr<VTUIDescription> uiDescriptionForTwoButtonDialogWithTitleBodyButton1Button2(const std::string& title,
                                                                                        const std::string& body,
                                                                                        const std::string& button1,
                                                                                        const std::string& button2);
  lang::Ptr<VTUIDescription> uiDescriptionForPopupWithTitleBody(const std::string& title, const std::string& body);
  lang::Ptr<VTUIDescription> uiDescriptionForSplashDialog();
  lang::Ptr<VTUIDescription> uiDescriptionForFullScreenSplashAsLandscape(bool landscape);
  lang::Ptr<VTUIDescription> uiDescriptionForNoConnection();
  /// A page description (no address, priority 10000) of {"uitype": type, "uidata":
  /// element with "type" set to type}.
  lang::Ptr<VTUIDescription> uiDescriptionForElementAndType(const nlohmann::json& element, const std::string& type);

  // ---- Fields -------------------------------------------------------------------------

  const std::string& _currentTheme() const { return m_currentTheme; }
  void set_currentTheme(const std::string& v) { m_currentTheme = v; }
  const std::string& _currentThemePath() const { return m_currentThemePath; }
  void set_currentThemePath(const std::string& v) { m_currentThemePath = v; }
  bool _currentThemeIsHttp() const { return m_currentThemeIsHttp; }
  void set_currentThemeIsHttp(bool v) { m_currentThemeIsHttp = v; }
  const nlohmann::json& _masterDictionary() const { return m_masterDictionary; }
  void set_masterDictionary(const nlohmann::json& v) { m_masterDictionary = v; }

 private:
  VTTheming() = default;

  std::string m_currentTheme;        // name or remote base address; "" before selection
  std::string m_currentThemePath;    // content folder, once found
  bool m_currentThemeIsHttp = false; // only ever set
  bool m_refused = false;            // the theme can give nothing (an http address, a bad name)
  nlohmann::json m_masterDictionary;  // null until read
  std::map<std::string, lang::Ptr<ui::Image>> m_images;  // local images by path, once read

  // The bytes of a theme file (relative path inside the content folder or below the
  // remote address), at most limit of them; false when there are none.
  bool readThemeFile(const std::string& relative, size_t limit, std::string& bytes);

  static lang::Ptr<VTTheming> sm_instance;
};

#endif
