// The persistent post queue: fire-and-forget posts (analytics, the device token, scores,
// achievements, challenge results) kept oldest first and archived ("PostManager" in the
// documents folder) on every change, so a post made offline or before the player signed
// in goes out in a later run. At most two run at once. Bodiless posts wait until the
// service has set its cookie on this device. Main thread; archive writes are synchronous.
//
// A post leaves the queue only when the service accepted it (status 0) or is gone (410
// drops every post of that URL); a 404 or a redirected bodiless post parks it until
// retryAllPosts; any other failure is retried once by the next pass, then parked.
#ifndef VELTRA_SYSTEM_HTTP_VTASYNCPOSTMANAGER_H
#define VELTRA_SYSTEM_HTTP_VTASYNCPOSTMANAGER_H

#include <system/HTTP/VTServerDataHTTPDelegate.h>
#include <system/ServerData/VTAbstractServerData.h>

#include <lang/Object.h>
#include <lang/Ptr.h>

#include <string>
#include <vector>

class VTAsyncPostManager : public lang::Object, public VTServerDataHTTPDelegate {
 public:
  /// Not posting; reads the archive, watches reachability, looks for the cookie.
  VTAsyncPostManager();
  /// Writes the archive and detaches every post.
  ~VTAsyncPostManager() override;

  void startPosting();
  /// Appends the record, processes the queue when posting, then writes the archive.
  void scheduleDataForPost(VTAbstractServerData* serverData);
  /// Every post may be tried again; writes, then processes.
  void retryAllPosts();
  /// Whether the cookie store holds a cookie for the service base.
  void searchStorageForCookie();
  /// Removes the posts not under way whose URL text contains the text.
  void clearPostsWithPartialUrlString(const std::string& partialUrlString);
  /// Removes every post of the URL.
  void removeServerDataFromManagerWithUrl(const platform::URL& url);

  void processOutstandingData();
  bool writeToFile();
  void readFromFile();
  void reachabilityChanged();
  void serverDataFinishedNetworkOpWithStatus(VTAbstractServerData* serverData, int status) override;

  const std::vector<lang::Ptr<VTAbstractServerData>>& _serverDataArray() const { return m_serverDataArray; }
  bool _isPosting() const { return m_isPosting; }
  bool _haveCookie() const { return m_haveCookie; }

 private:
  std::vector<lang::Ptr<VTAbstractServerData>> m_serverDataArray;  // oldest first
  bool m_isPosting = false;
  bool m_haveCookie = false;
  std::string m_path;
  // A post as the archive file holds it; the record is held, so that no new post can take
  // its address.
  struct ArchivedPost {
    lang::Ptr<VTAbstractServerData> record;
    bool doNotCache;
    int priority;
    std::string url;
    nlohmann::json coder;  // its archive form
  };
  bool m_archiveWritten = false;       // the file holds m_archived
  std::vector<ArchivedPost> m_archived;  // in the array's order

  void remove(VTAbstractServerData* serverData);
};

#endif
