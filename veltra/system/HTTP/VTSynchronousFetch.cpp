// The waiting GET: a connection whose delegate lives on the caller's stack, and the main
// run loop turned until the delegate says the connection is over.

#include <system/HTTP/VTSynchronousFetch.h>

#include <system/VTConfig.h>

#include <platform/runloop.h>
#include <platform/urlconnection.h>

#include <memory>

namespace {

class SyncFetch : public platform::URLConnectionDelegate {
 public:
  bool done = false, ok = false;
  std::string body;
  size_t limit = 0;
  void connectionDidReceiveResponse(platform::URLConnection&, const platform::URLResponse& response) override {
    ok = response.statusCode == 200;
  }
  void connectionDidReceiveData(platform::URLConnection& c, const char* data, size_t size) override {
    body.append(data, size);
    if (body.size() > limit) {
      ok = false;
      done = true;
      c.cancel();
    }
  }
  void connectionDidFinishLoading(platform::URLConnection&) override { done = true; }
  void connectionDidFailWithError(platform::URLConnection&, const platform::URLError&) override {
    ok = false;
    done = true;
  }
};

}  // namespace

bool VTFetchSynchronously(const std::string& address, size_t limit, std::string& bytes) {
  platform::URLRequest request;
  request.url = platform::URL(address);
  if (request.url.empty() || request.url.scheme() != "https") return false;
  request.timeout = VTConfig::REQUEST_TIMEOUT;
  SyncFetch fetch;
  fetch.limit = limit;
  std::shared_ptr<platform::URLConnection> connection = platform::URLConnection::start(request, &fetch);
  if (!connection) return false;
  platform::RunLoop::main().runUntil([&fetch] { return fetch.done; }, VTConfig::REQUEST_TIMEOUT + 5.0);
  connection->cancel();  // the delegate lives on this stack
  if (!fetch.done || !fetch.ok) return false;
  bytes.swap(fetch.body);
  return true;
}
