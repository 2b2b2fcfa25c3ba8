// The client's pages on the headless GL screen (320x480 RGB565, Mesa's software
// rasteriser): dragging a table page of 200 skinned rows, one frame per finger move, with
// and without the GL drawing; and a page pushed by the navigation controller, each frame
// of its slide timed on its own (frame 0 is the push itself: the new page, its table and
// the cells in view). The pages come from the local fake service on a virtual clock.

#include "BenchTheme.h"

#include <support/FakeVeltraService.h>
#include <support/TempFolder.h>
#include <support/UiScreen.h>

#include <system/HTTP/VTFetchManager.h>
#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/UI/ViewControllers/VTGenericTableViewController.h>
#include <system/UI/ViewControllers/VTGlobalNavController.h>

#include <platform/folders.h>
#include <platform/log.h>
#include <platform/reachability.h>
#include <platform/runloop.h>
#include <platform/urlconnection.h>
#include <ui/Animation.h>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using json = nlohmann::json;

json item(const char* id, const char* type, float x, float y, float w, float h, json extra = json::object()) {
  json i = {{"id", id}, {"type", type}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
  for (auto it = extra.begin(); it != extra.end(); ++it) i[it.key()] = it.value();
  return i;
}

json rowsPage(const std::string& title, int count) {
  json rows = json::array();
  for (int i = 0; i < count; ++i)
    rows.push_back(json{{"type", "row"}, {"name", "Player number " + std::to_string(i + 1)},
                        {"score", std::to_string(100000 - i * 321)}, {"href", "profile.vuid"}});
  return json{{"title", title}, {"cache", "basedata"}, {"groups", json::array({json{{"title", title}, {"items", rows}}})}};
}

// The client against the fake service, with an unpacked theme of a row skin and the bars.
struct Client {
  zutest::TempFolder folder;
  std::unique_ptr<zutest::FakeVeltraService> fake;

  Client() {
    platform::setLogSink([](const std::string&) {});
    platform::setDocumentsPath(folder.path());
    std::vector<std::pair<std::string, json>> skins = {
        {"row", json{{"items", json::array({item("background", "image", 0, 0, 320, 44, {{"themesrc", "images/row.png"}}),
                                           item("icon", "image", 6, 6, 32, 32, {{"themesrc", "images/icon.png"}}),
                                           item("name", "onelinetext", 44, 12, 180, 20,
                                                {{"size", 14}, {"color", "textcolour"}}),
                                           item("score", "onelinetext", 230, 12, 84, 20,
                                                {{"size", 14}, {"color", "FFFFFF"}, {"halign", "right"}})})}}}};
    for (const char* bar : {"globalnav_portrait", "globalnav_landscape", "basicnav_portrait", "basicnav_landscape"})
      skins.push_back({bar, json{{"items", json::array({item("barbg", "image", 0, 0, 320, 160,
                                                             {{"themesrc", "images/bar.png"}}),
                                                        item("profiletab", "tab", 0, 80, 80, 80,
                                                             {{"image", "images/tab.png"}, {"href", "profile.vuid"}})})}}});
    benchtheme::unpackTheme(folder.path(), "bench",
                            json{{"tablebackgroundcolor", "102030"}, {"tableitemshaveseparator", 1},
                                 {"tableitemseparatorcolor", "808080"}, {"tablegroupheaderheight", 22},
                                 {"textcolour", "FFFFFF"}},
                            skins,
                            {{"images/row.png", benchtheme::solidPng(320, 44, 0xFF203050)},
                             {"images/icon.png", benchtheme::solidPng(32, 32, 0xFFE0C020)},
                             {"images/bar.png", benchtheme::solidPng(320, 160, 0xFF404040)},
                             {"images/tab.png", benchtheme::solidPng(80, 80, 0xFF0000C0)}});
    fake.reset(new zutest::FakeVeltraService(folder.path()));
    fake->setPage("profile.vuid", rowsPage("Profile", 20));
    fake->setPage("globalnav.vuid", json{{"cache", "basedata"}, {"uidata", {{"type", "globalnav"}}}});
    VTServiceConfig config;
    config.serviceHost = fake->host();
    config.productName = "Zarnok";
    config.keyText = "k3yT3x";
    config.facebookKey = "0123456789abcdef0123456789ABCDEF";
    config.caBundle = fake->caFile();
    VTServiceConfig::install(config);
    platform::URLConnectionConfig connections = platform::urlConnectionConfig();
    connections.caBundle = fake->caFile();
    platform::setURLConnectionConfig(connections);
    platform::Reachability::setOverride(platform::NetworkStatus::ReachableViaWiFi);
    VTTheming::sharedInstance()->setCurrentTheme("bench");
  }
  ~Client() {
    VTFetchManager::releaseSharedInstance();
    VTPrivateSession::releaseSharedInstance();
    VTDataStore::releaseSharedInstance();
    VTTheming::releaseSharedInstance();
    VTServiceConfig::uninstall();
    platform::Reachability::setOverride(std::nullopt);
    platform::setURLConnectionConfig(platform::URLConnectionConfig());
    fake.reset();
    platform::setDocumentsPath(platform::documentsRoot());
    platform::setLogSink(nullptr);
  }
  std::string base() const { return fake->baseURL(); }
};

// A table page of 200 rows in the page area, and a finger that drags it up and down.
struct Dragging {
  zutest::UiScreen& screen;
  lang::Ptr<VTGenericTableViewController> page;
  float y = 300.f, step = -8.f;

  Dragging(zutest::UiScreen& s, Client& client) : screen(s) {
    lang::Ptr<VTUIDescription> data = new VTUIDescription(platform::URL(client.base() + "list.vuid"), 10, 0);
    data->set_mainDataDictionary(rowsPage("Players", 200));
    page = VTGenericTableViewController::initWithUIDescriptionFormModelGlobalNavController(data, nullptr, nullptr);
    page->view()->setFrame(ui::Rect(0, 0, 320, 320));
    screen.window().addSubview(page->view());
    screen.drawFrame();
    screen.window().touchBegan(1, ui::Point(160, y));
  }
  ~Dragging() {
    screen.window().touchEnded(1, ui::Point(160, y));
    page->willDealloc();
  }
  // One finger move; at either end of the table the finger turns round.
  void move() {
    ui::TableView* table = page->tableView();
    const float offset = table->contentOffset().y;
    if ((step < 0 && offset >= table->maxOffsetY()) || (step > 0 && offset <= 0.f)) {
      screen.window().touchEnded(1, ui::Point(160, y));
      step = -step;
      y = step < 0 ? 300.f : 20.f;
      screen.window().touchBegan(1, ui::Point(160, y));
    }
    y += step;
    screen.window().touchMoved(1, ui::Point(160, y));
  }
};

// Each iteration one finger move of the drag and then show(screen); the counter
// "points_per_frame" is how far the table moved a frame.
template <class Show>
void dragFrames(benchmark::State& state, Show show) {
  zutest::UiScreen screen;
  Client client;
  {
    Dragging drag(screen, client);
    double travelled = 0;
    for (auto _ : state) {
      const float before = drag.page->tableView()->contentOffset().y;
      drag.move();
      show(screen);
      travelled += std::fabs(drag.page->tableView()->contentOffset().y - before);
    }
    state.counters["points_per_frame"] = benchmark::Counter(travelled / double(state.iterations()));
  }
  platform::RunLoop::main().reset();
}

void DragFrame200Rows(benchmark::State& state) {
  dragFrames(state, [](zutest::UiScreen& screen) { screen.drawFrame(); });
}
BENCHMARK(DragFrame200Rows)->Unit(benchmark::kMicrosecond);

// The interface's own part of a drag frame: the move, the rows laid out and recorded
// (new cells drawn), without the GL drawing.
void DragLayoutAndRecording200Rows(benchmark::State& state) {
  dragFrames(state, [](zutest::UiScreen& screen) { screen.window().displayIfNeededTree(); });
}
BENCHMARK(DragLayoutAndRecording200Rows)->Unit(benchmark::kMicrosecond);

// The slide of a pushed page, frame by frame at 60 frames a second: the argument is the
// frame timed (0 is the push and its first frame; the slide takes the default animation
// duration, about 12 frames).
void PushSlideFrame(benchmark::State& state) {
  const int frame = int(state.range(0));
  zutest::UiScreen screen;
  Client client;
  {
    lang::Ptr<VTGlobalNavController> nav =
        VTGlobalNavController::initWithDefaultTabIdAndUrlString("profiletab", client.base() + "profile.vuid");
    screen.window().addSubview(nav->view());
    platform::RunLoop::main().runUntil(
        [&] {
          VTGenericTableViewController* shown = dynamic_cast<VTGenericTableViewController*>(nav->_primaryViewController());
          return shown && shown->_currentUIDescription()->dataAvailable() &&
                 platform::URLConnection::activeCount() == 0;
        },
        10.0);
    screen.advance(1.0);
    screen.drawFrame();
    lang::Ptr<VTUIDescription> data = new VTUIDescription(platform::URL(client.base() + "pushed.vuid"), 10, 0);
    data->set_mainDataDictionary(rowsPage("Pushed", 20));
    for (auto _ : state) {
      state.PauseTiming();
      screen.advance(1.0);  // the last slide has ended and its page gone
      if (frame > 0) {
        nav->pushViewOnTabAnimationNoStackPush(data, "", VTNavAnimationFromRight, true);
        screen.drawFrame();
        for (int i = 1; i < frame; ++i) {
          screen.advance(1.0 / 60.0);
          screen.drawFrame();
        }
      }
      state.ResumeTiming();
      if (frame == 0) {
        nav->pushViewOnTabAnimationNoStackPush(data, "", VTNavAnimationFromRight, true);
      } else {
        screen.advance(1.0 / 60.0);
      }
      screen.drawFrame();
    }
    nav->view()->removeFromSuperview();
  }
  platform::RunLoop::main().reset();
}
BENCHMARK(PushSlideFrame)->DenseRange(0, 13, 1)->Unit(benchmark::kMicrosecond);

}  // namespace
