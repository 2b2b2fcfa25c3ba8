#ifndef UI_IMAGEPICKERCONTROLLER_H
#define UI_IMAGEPICKERCONTROLLER_H

#include <ui/TableView.h>
#include <ui/ViewController.h>

#include <string>
#include <vector>

namespace ui {

class ImagePickerController;

/// A picture the player chose: the bytes of its file as they are stored (PNG or JPEG;
/// decoding them is the receiver's business, within its own limits).
struct ImagePickerMediaInfo {
  std::string originalImage;  ///< the picture's bytes
  std::string editedImage;    ///< the cropped picture's bytes; "" when no editing took place
  std::string path;           ///< the file it came from
};

/// What an image picker tells: a picture was chosen, or the player cancelled. Either way
/// the receiver dismisses the picker.
class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController* picker,
                                                                  const ImagePickerMediaInfo& info) = 0;
  virtual void imagePickerControllerDidCancel(ImagePickerController* picker) = 0;
};

/// The platform's picture chooser, presented modally. Of its three sources, this system
/// has only the photo library: the pictures (".png", ".jpg", ".jpeg" files) of the folder
/// named by the setting PICTURES_FOLDER_SETTING, listed by name; there is no camera and
/// no saved-photos album. Tapping a picture reads its file and tells the delegate;
/// "Cancel" in the bar cancels. A picker of a source that is not available cancels in
/// the next turn of the run loop. There is no editing screen: editedImage stays
/// empty. Main thread only.
class ImagePickerController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  enum SourceType { SOURCE_PHOTO_LIBRARY = 0, SOURCE_CAMERA = 1, SOURCE_SAVED_PHOTOS_ALBUM = 2 };

  /// The setting that names the folder of the photo library ("pictures_folder").
  static const char* const PICTURES_FOLDER_SETTING;
  /// The largest picture file read, in bytes; a larger one is not offered.
  static const long MAX_PICTURE_BYTES;
  /// The height of the bar with the title and "Cancel", in points.
  static const float BAR_HEIGHT;

  /// Whether the system has the source: the library when its folder setting names a
  /// folder that exists; never the camera or the album.
  static bool isSourceTypeAvailable(SourceType source);

  ImagePickerController();
  /// Detaches the table from the picker.
  ~ImagePickerController() override;

  void setSourceType(SourceType source) { m_sourceType = source; }
  /// Borrowed: it must outlive the picker's showing.
  ImagePickerControllerDelegate* delegate() const { return m_delegate; }
  void setDelegate(ImagePickerControllerDelegate* delegate) { m_delegate = delegate; }
  /// There is no editing screen: the value changes nothing.
  void setAllowsEditing(bool) {}

  /// The files offered, full paths sorted by name (read when the view loads).
  const std::vector<std::string>& pictures() const { return m_pictures; }

  /// The bar over a table of the pictures, 320 x 480 points.
  void loadView() override;

  int tableViewNumberOfRowsInSection(TableView* tableView, int section) override;
  lang::Ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

  /// "Cancel": the delegate hears of it.
  void cancel();

 private:
  SourceType m_sourceType = SOURCE_PHOTO_LIBRARY;
  ImagePickerControllerDelegate* m_delegate = nullptr;  // borrowed
  bool m_answered = false;  // the delegate has heard of the end
  std::vector<std::string> m_pictures;
  TableView* m_table = nullptr;  // borrowed: a subview of the view

  void readPictures();
};

}  // namespace ui

#endif
