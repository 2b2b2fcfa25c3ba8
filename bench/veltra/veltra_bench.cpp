// The social client: the envelope against nlohmann-json alone, fetch-queue throughput
// against the local fake service, and the fetch archive of a 1000-record cache.

#include <system/HTTP/VTFetchManager.h>
#include <system/ServerData/VTImageData.h>
#include <system/ServerData/VTUIDescription.h>
#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/VTArchive.h>
#include <system/VTImage.h>

#include <platform/device.h>
#include <platform/folders.h>
#include <platform/log.h>
#include <platform/reachability.h>
#include <platform/runloop.h>
#include <platform/urlconnection.h>

#include <support/FakeVeltraService.h>
#include <support/ImageWriters.h>
#include <support/TempFolder.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using json = nlohmann::json;

// A page description of about 20 KB: seven groups of thirteen elements.
json pageData() {
  // Seven groups of thirteen rows, 91 in all, with ids g*100 + i; group 3, row 5 gets
  // "player.vuid?id=305".
  json groups = json::array();
  for (int g = 0; g < 7; ++g) {
    json items = json::array();
    for (int i = 0; i < 13; ++i)
      items.push_back({{"type", "leaderboardrow"},
                       {"href", "player.vuid?id=" + std::to_string(g * 100 + i)},
                       {"prefetch", i},
                       {"name", "Player number " + std::to_string(g * 100 + i)},
                       {"score", 123456 + i * 7},
                       {"avatar", "https://images.example/avatars/" + std::to_string(i) + ".png"},
                       {"flags", "emailkeyboard"},
                       {"subtitle", "Reached level " + std::to_string(i) + " of the world"}});
    groups.push_back({{"title", "Group " + std::to_string(g)}, {"items", items}});
  }
  return {{"uitype", "groupedtable"}, {"title", "Leaderboard"}, {"cache", "basedata mutable"}, {"groups", groups}};
}

std::string pageText() {
  // The page is wrapped under "data" beside a "meta" object of type and timestamp. The fixed
  // timestamp keeps the text the same from run to run.
  return json{{"meta", {{"type", "uidesc"}, {"timestamp", 1234567890}}}, {"data", pageData()}}.dump();
}

void BM_EnvelopeParse(benchmark::State& state) {
  const std::string text = pageText();
  for (auto _ : state) {
    // The timed work is the whole parse from text into a record. BM_NlohmannParse on the same text
    // gives the cost of the JSON parse alone.
    lang::Ptr<VTAbstractServerData> record = VTAbstractServerData::serverDataFromJSONData(text);
    benchmark::DoNotOptimize(record.ptr());
  }
  // Throughput is the text length times the iterations; the "bytes" counter reports the size of
  // one text.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_EnvelopeParse);

void BM_NlohmannParse(benchmark::State& state) {
  const std::string text = pageText();
  for (auto _ : state) {
    json value = json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_NlohmannParse);

void BM_EnvelopeWrite(benchmark::State& state) {
  // The record is parsed and its url set once, before the loop, so only
  // JSONRepresentationWithInternal is timed.
  lang::Ptr<VTAbstractServerData> record = VTAbstractServerData::serverDataFromJSONData(pageText());
  record->set_url(platform::URL("https://service.example/veltra/leaderboard.vuid"));
  for (auto _ : state) {
    std::string text = record->JSONRepresentationWithInternal(true);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_EnvelopeWrite);

void BM_NlohmannDump(benchmark::State& state) {
  // Parsed once outside the loop, so only dump() is timed, as the counterpart of BM_EnvelopeWrite.
  const json value = json::parse(pageText());
  for (auto _ : state) {
    std::string text = value.dump();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_NlohmannDump);

// The client set up against a local fake service, documents in a temporary folder.
struct Client {
  zutest::TempFolder folder;
  // Declared after folder, so fake is built with a path that already exists and is destroyed
  // before the folder is.
  zutest::FakeVeltraService fake{folder.path()};
  Client() {
    platform::setDocumentsPath(folder.path());
    // Every log message is dropped while the client exists; the destructor puts the sink back with
    // nullptr.
    platform::setLogSink([](const std::string&) {});
    platform::Reachability::setOverride(platform::NetworkStatus::ReachableViaWiFi);
    VTServiceConfig c;
    c.serviceHost = fake.host();
    c.productName = "Bench";
    c.keyText = "b3nch!";
    c.facebookKey = "0123456789abcdef0123456789abcdef";
    c.caBundle = fake.caFile();
    // The service host and CA bundle both come from the fake, so the client's requests go to the
    // local service with the fake's certificate file.
    VTServiceConfig::install(c);
    VTPrivateSession::sharedInstance()->sessionActivatedWithAppIDDelegateVersionThemeSecretKey(
        "1234", nullptr, 1.0, "theme", "abcdefghij0123456789klmnopqrst");
  }
  ~Client() {
    // Teardown runs roughly in reverse of set-up: the shared fetch manager, session and store
    // first, then the config, then the run loop, log sink and documents path are put back.
    VTFetchManager::releaseSharedInstance();
    VTPrivateSession::releaseSharedInstance();
    VTDataStore::releaseSharedInstance();
    VTServiceConfig::uninstall();
    platform::RunLoop::main().reset();
    platform::setLogSink(nullptr);
    platform::setDocumentsPath(platform::documentsRoot());
  }
};

std::string smallPng(int side, int seed) {
  zutest::PngImage image;
  image.width = image.height = side;
  image.colorType = 2;
  // PNG colour type 2 is RGB, three bytes a pixel, so side 16 takes 768 bytes. The values (i*7 +
  // seed) wrap as unsigned char, and the seed makes each picture's bytes differ.
  for (int i = 0; i < side * side * 3; ++i) image.rows.push_back((unsigned char)(i * 7 + seed));
  const zutest::Bytes b = zutest::writePng(image);
  return std::string(b.begin(), b.end());
}

// 500 pictures of 16 x 16 pixels through the fetch queue: four at a time, each on a new
// HTTPS connection (the fake serves one request per connection), decoded on arrival.
void BM_FetchQueue500Images(benchmark::State& state) {
  Client client;
  // The pictures are registered with the fake once; only the fetching is repeated per iteration.
  for (int i = 0; i < 500; ++i) client.fake.setImage(std::to_string(i) + ".png", smallPng(16, i));
  for (auto _ : state) {
    // Releasing the shared manager first makes sharedInstance() below start from an empty queue
    // and cache, so the count check sees only this iteration's pictures.
    VTFetchManager::releaseSharedInstance();
    VTFetchManager* fetch = VTFetchManager::sharedInstance();
    for (int i = 0; i < 500; ++i) {
      lang::Ptr<VTImageData> image =
          new VTImageData(platform::URL("https://" + client.fake.host() + "/images/" + std::to_string(i) + ".png"));
      fetch->queueServerDataForFetchWithPriorityAndSubPriority(image, 100, 0);
    }
    // Runs the main loop until the queue is empty or 120 seconds pass. A timeout shows up only
    // through the cache count on the next line.
    platform::RunLoop::main().runUntil([&] { return fetch->_fetchQueue().empty(); }, 120.0);
    // With fewer than 500 cached pictures the run is marked as an error instead of reporting the
    // time of a partial fetch.
    if (fetch->_temporaryDataCache().size() != 500) state.SkipWithError("not every picture arrived");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 500);
}
// Three fixed iterations on wall-clock time, since most of each iteration is spent waiting on the
// run loop and the connections rather than on this thread's CPU.
BENCHMARK(BM_FetchQueue500Images)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The archive of a permanent cache of 1000 records (900 pages, 100 pictures of 32 x 32),
// written as the fetch queue writes it (snapshot, CBOR, temporary file, sync, rename) and
// read back as it reads it.
struct Cache {
  std::vector<lang::Ptr<VTAbstractServerData>> records;
  Cache() {
    const json page = {{"cache", "basedata"}, {"title", "Profile"}, {"groups", {{{"title", "g"}, {"items", {{{"type", "onelinetext"}, {"text", "hello"}}}}}}}};
    for (int i = 0; i < 1000; ++i) {
      const platform::URL url("https://service.example/veltra/page" + std::to_string(i) + ".vuid");
      // Every tenth index (9, 19, ... 999) is a picture, giving 100 pictures and 900 pages.
      if (i % 10 == 9) {
        lang::Ptr<VTImageData> image = new VTImageData(url);
        image->set_image(VTImage::decode(smallPng(32, i)));
        records.push_back(image.ptr());
      } else {
        lang::Ptr<VTUIDescription> p = new VTUIDescription(url, 100, 0);
        p->set_mainDataDictionary(page);
        records.push_back(p.ptr());
      }
    }
  }
};

void BM_FetchArchiveWrite1000(benchmark::State& state) {
  Cache cache;
  zutest::TempFolder folder;
  const std::string path = folder / "FetchManager";
  for (auto _ : state) {
    // The snapshot, the conversion to coders and the write are all inside the timed loop, and each
    // iteration writes the same path again.
    std::vector<VTArchivedRecord> snapshot;
    for (const auto& r : cache.records) snapshot.push_back(r->archivedRecord());
    json root = json::array();
    for (const auto& r : snapshot) root.push_back(VTAbstractServerData::coderFromArchivedRecord(r));
    VTArchive::write(path, "FetchManager", root);
  }
  // Read after the loop, so the counter is the size of the last iteration's file.
  state.counters["file_bytes"] = double(zutest::readFile(path).size());
}
BENCHMARK(BM_FetchArchiveWrite1000)->Unit(benchmark::kMillisecond);

void BM_FetchArchiveRead1000(benchmark::State& state) {
  Cache cache;
  zutest::TempFolder folder;
  const std::string path = folder / "FetchManager";
  json root = json::array();
  // The archive is written once, outside the loop, so only reading it and rebuilding the 1000
  // records is timed.
  for (const auto& r : cache.records) root.push_back(r->encodeWithCoder());
  VTArchive::write(path, "FetchManager", root);
  for (auto _ : state) {
    json read;
    VTArchive::read(path, "FetchManager", read);
    std::vector<lang::Ptr<VTAbstractServerData>> records;
    for (const json& coder : read) records.push_back(VTAbstractServerData::initWithCoder(coder));
    if (records.size() != 1000) state.SkipWithError("the archive lost records");
  }
}
BENCHMARK(BM_FetchArchiveRead1000)->Unit(benchmark::kMillisecond);

}  // namespace
