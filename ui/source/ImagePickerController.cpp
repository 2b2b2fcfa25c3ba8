// The picture chooser: the pictures of the folder a setting names, listed by name under a
// bar with "Cancel".

#include <ui/ImagePickerController.h>

#include <ui/Label.h>

#include <io/Settings.h>
#include <platform/files.h>
#include <platform/runloop.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace ui {

const char* const ImagePickerController::PICTURES_FOLDER_SETTING = "pictures_folder";
// Files above this size are left off the list, and reading a chosen file is capped at the same
// size.
const long ImagePickerController::MAX_PICTURE_BYTES = 32L * 1024 * 1024;
const float ImagePickerController::BAR_HEIGHT = 44.f;

namespace {

const float CANCEL_WIDTH = 80.f;
const Color BAR_COLOUR(0.2f, 0.2f, 0.2f, 1.f);

// Copies by data and length, so the conversion does not depend on a terminating zero.
std::string picturesFolder() {
  const lang::String folder = io::Settings::instance().getString(ImagePickerController::PICTURES_FOLDER_SETTING);
  return std::string(folder.data(), size_t(folder.length()));
}

bool isFolder(const std::string& path) {
  struct stat st;
  // An empty setting is rejected before stat is called; a path that exists but is not a directory
  // also fails.
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isPictureName(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = char(std::tolower((unsigned char)c));
  auto endsWith = [&lower](const char* suffix) {
    const std::string s = suffix;
    // The name must be strictly longer than the suffix, so a bare ".png" is not a picture;
    // matching ignores case, so "A.JPG" passes.
    return lower.size() > s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
  };
  return endsWith(".png") || endsWith(".jpg") || endsWith(".jpeg");
}

// The bar: a title, and "Cancel" at its right end, which a tap on it presses.
class PickerBar : public View {
 public:
  PickerBar(const Rect& frame, ImagePickerController* picker) : View(frame), m_picker(picker) {
    setBackgroundColor(BAR_COLOUR);
    // With a 320-point bar, the title spans x 10 to 230 and "Cancel" spans 240 to 310, so they
    // never overlap.
    lang::Ptr<Label> title = new Label(Rect(10, 0, frame.size.width - CANCEL_WIDTH - 20, frame.size.height));
    title->setFont(Font::boldSystemFont(18.f));
    title->setTextColor(Color::white());
    title->setText("Photos");
    // Neither label takes touches, which leaves them to the bar's own handlers.
    title->setUserInteractionEnabled(false);
    addSubview(title);
    lang::Ptr<Label> cancel = new Label(Rect(frame.size.width - CANCEL_WIDTH, 0, CANCEL_WIDTH - 10, frame.size.height));
    cancel->setFont(Font::boldSystemFont(16.f));
    cancel->setTextColor(Color::white());
    cancel->setTextAlignment(TextAlignment::Right);
    cancel->setText("Cancel");
    cancel->setUserInteractionEnabled(false);
    addSubview(cancel);
  }
  // Called from the picker's destructor so that a later tap finds no picker and does nothing.
  void detach() { m_picker = nullptr; }
  // Empty so that the beginning of a touch is not forwarded up the responder chain, as Responder's
  // default would do.
  void touchesBegan(const TouchList&) override {}
  void touchesEnded(const TouchList& touches) override {
    for (Touch* t : touches) {
      const Point p = t->locationInView(this);
      // Only a release inside the bar and within its rightmost CANCEL_WIDTH points counts; on a
      // 320-point bar that means x of 240 or more.
      if (m_picker && bounds().contains(p) && p.x >= bounds().size.width - CANCEL_WIDTH) {
        m_picker->cancel();
        return;
      }
    }
  }

 private:
  ImagePickerController* m_picker;  // borrowed; cleared when the picker goes
};

}  // namespace

bool ImagePickerController::isSourceTypeAvailable(SourceType source) {
  // Only the photo library source is offered, and only while the configured folder exists.
  return source == SOURCE_PHOTO_LIBRARY && isFolder(picturesFolder());
}

ImagePickerController::ImagePickerController() {}

ImagePickerController::~ImagePickerController() {
  // The table's data source and delegate are cleared so they no longer point at this controller.
  if (m_table) {
    m_table->setDataSource(nullptr);
    m_table->setDelegate(nullptr);
  }
  // Bars are looked for only among the root's direct subviews, which is where loadView adds them.
  if (isViewLoaded())
    for (const lang::Ptr<View>& sub : view()->subviews())
      if (PickerBar* bar = dynamic_cast<PickerBar*>(sub.ptr())) bar->detach();
}

void ImagePickerController::readPictures() {
  // The list is cleared first, so an unavailable source or an unopenable folder leaves it empty.
  m_pictures.clear();
  if (!isSourceTypeAvailable(m_sourceType)) return;
  const std::string folder = picturesFolder();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    // Skips ".", "..", hidden names and names without a picture suffix.
    if (name.empty() || name[0] == '.' || !isPictureName(name)) continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    // Only regular files within the size limit are kept; stat follows links.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MAX_PICTURE_BYTES) continue;
    m_pictures.push_back(path);
  }
  closedir(dir);
  // All paths share the folder prefix, so this orders by the bytes of the name: "B.png" comes
  // before "a.png".
  std::sort(m_pictures.begin(), m_pictures.end());
}

void ImagePickerController::loadView() {
  // The folder is reread each time the view is built.
  readPictures();
  lang::Ptr<View> root = new View(Rect(0.f, 0.f, SCREEN_WIDTH, SCREEN_HEIGHT));
  root->setBackgroundColor(Color::white());
  root->setAutoresizingMask(View::FLEXIBLE_WIDTH | View::FLEXIBLE_HEIGHT);
  lang::Ptr<PickerBar> bar = new PickerBar(Rect(0, 0, SCREEN_WIDTH, BAR_HEIGHT), this);
  bar->setAutoresizingMask(View::FLEXIBLE_WIDTH);
  root->addSubview(bar);
  lang::Ptr<TableView> table = new TableView(Rect(0, BAR_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT - BAR_HEIGHT));
  table->setAutoresizingMask(View::FLEXIBLE_WIDTH | View::FLEXIBLE_HEIGHT);
  table->setBackgroundColor(Color::white());
  table->setDataSource(this);
  table->setDelegate(this);
  root->addSubview(table);
  m_table = table;
  setView(root);
  // The cancel is deferred, and the captured pointer keeps the controller alive until the deferred
  // call runs.
  if (!isSourceTypeAvailable(m_sourceType)) {
    // No such source here: the picker ends as cancelled once its presenter's call is over.
    lang::Ptr<ImagePickerController> self(this);
    platform::RunLoop::main().performLater([self]() { self->cancel(); });
  }
}

int ImagePickerController::tableViewNumberOfRowsInSection(TableView*, int) { return int(m_pictures.size()); }

lang::Ptr<TableViewCell> ImagePickerController::tableViewCellForRowAtIndexPath(TableView* tableView,
                                                                               const IndexPath& indexPath) {
  // Reused cells already have their label, and tag 1 is how it is found again.
  lang::Ptr<TableViewCell> cell = tableView->dequeueReusableCellWithIdentifier("picture");
  if (!cell) {
    cell = new TableViewCell("picture");
    lang::Ptr<Label> label = new Label(Rect(10, 0, cell->bounds().size.width - 20, cell->bounds().size.height));
    label->setAutoresizingMask(View::FLEXIBLE_WIDTH | View::FLEXIBLE_HEIGHT);
    label->setFont(Font::boldSystemFont(17.f));
    label->setTag(1);
    cell->contentView()->addSubview(label);
  }
  if (Label* label = dynamic_cast<Label*>(cell->contentView()->viewWithTag(1))) {
    const std::string& path = m_pictures[size_t(indexPath.row)];
    // Shows the text after the last '/': "/p/cat.png" becomes "cat.png".
    label->setText(path.substr(path.rfind('/') + 1));
  }
  return cell;
}

void ImagePickerController::tableViewDidSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) {
  // After one answer, further selections are ignored, as are rows outside the list.
  if (m_answered || indexPath.row < 0 || size_t(indexPath.row) >= m_pictures.size()) return;
  ImagePickerMediaInfo info;
  info.path = m_pictures[size_t(indexPath.row)];
  // If the read fails, the row is deselected and the picker stays open for another choice.
  if (!platform::readFile(info.path, size_t(MAX_PICTURE_BYTES), info.originalImage)) {
    // The file went or changed under the list: nothing is chosen yet.
    tableView->deselectRowAtIndexPath(indexPath, false);
    return;
  }
  // Set before the delegate call, so a selection or cancel made during that call is ignored.
  m_answered = true;
  lang::Ptr<ImagePickerController> self(this);  // the delegate dismisses the picker
  if (m_delegate) m_delegate->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
}

void ImagePickerController::cancel() {
  // Only the first answer, a pick or a cancel, reaches the delegate.
  if (m_answered) return;
  m_answered = true;
  lang::Ptr<ImagePickerController> self(this);
  if (m_delegate) m_delegate->imagePickerControllerDidCancel(this);
}

}  // namespace ui
