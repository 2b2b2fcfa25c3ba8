// A server data record: one resource of the social service, identified by its URL, with
// its decoded payload, the state of the network operation under way for it, and the
// flags the queues use. Records cross the wire and the archives in one JSON envelope:
//
//   {"meta": {"type": "uidesc", "timestamp": 1234},   // always; whole seconds since 1970
//    "data": {...},                                    // the payload, when there is one
//    "internal": {"url": "...", "pri": 10, "nocache": false}}  // archives only, with a URL
//
// Records live on the main thread. The fetch archive's background write uses only an
// archived snapshot (VTArchivedRecord) taken on the main thread.
#ifndef VELTRA_SYSTEM_SERVERDATA_VTABSTRACTSERVERDATA_H
#define VELTRA_SYSTEM_SERVERDATA_VTABSTRACTSERVERDATA_H

#include <lang/Exception.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <platform/urlconnection.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

class VTImage;
class VTServerDataHTTPDelegate;

/// The type strings of the envelope's "meta"."type".
extern const char* const KDataTypeAnalyticData;   // "analytic"
extern const char* const KDataTypeUIDescription;  // "uidesc"
extern const char* const KDataTypeImage;          // "image"
extern const char* const KDataTypeDeviceToken;    // "token"
extern const char* const KDataTypeNullPost;       // "nullpost"
extern const char* const KDataTypeUnknown;        // "unknown"

/// The envelope's keys.
extern const char* const KTopLevelKeyMetadata;      // "meta"
extern const char* const KTopLevelKeyData;          // "data"
extern const char* const KTopLevelKeyInternal;      // "internal"
extern const char* const KMetadataKeyType;          // "type"
extern const char* const KMetadataKeyTimeStamp;     // "timestamp"
extern const char* const KInternalKeyUrl;           // "url"
extern const char* const KInternalKeyFetchPriority; // "pri"
extern const char* const KInternalKeyDoNotCache;    // "nocache"

/// The kinds of record, as stored in a record.
enum VTDataType {
  VTDataTypeNone = 0,  ///< a record that was never typed
  VTDataTypeAnalytic = 1,
  VTDataTypeUIDescription = 2,
  VTDataTypeImage = 3,
  VTDataTypeDeviceToken = 4,
  VTDataTypeNullPost = 5,
};

/// The envelope reader's failure "VTAbstractServerData noinit": no text, or text that is
/// not one JSON object.
class VTServerDataException : public lang::Exception {
 public:
  VTServerDataException(const char* name, const char* reason);
  const char* name() const { return m_name; }
  const char* reason() const { return m_reason; }

 private:
  const char* m_name;    // a static text
  const char* m_reason;  // a static text
};

/// What the archives keep of a record, taken on the main thread and readable on any.
struct VTArchivedRecord {
  std::string envelope;                  ///< with "internal"
  std::shared_ptr<const VTImage> image;  ///< null without a picture
};

class VTAbstractServerData : public lang::Object, public platform::URLConnectionDelegate {
 public:
  /// An untyped record stamped with the current time.
  VTAbstractServerData();
  /// Detaches from its delegate and cancels its connection.
  ~VTAbstractServerData() override;

  // ---- The envelope -------------------------------------------------------------------

  /// The record the envelope text stands for, with the picture of imageData (when given
  /// and the record is an image); null for an unrecognised type, or after a failed check
  /// (no "meta", no "meta"."type", an "internal" without "pri", a "data" or "internal"
  /// that is not an object). Throws VTServerDataException ("No data supplied to
  /// initFromJSONData", "Unable to decode data").
  static lang::Ptr<VTAbstractServerData> serverDataFromJSONDataImageData(const std::string& jsonData,
                                                                         const std::string* imageData);
  static lang::Ptr<VTAbstractServerData> serverDataFromJSONData(const std::string& jsonData);

  /// The type string of a type number ("unknown" for any other number).
  static std::string stringFromDataType(int dataType);
  /// 1 to 5 for an exact type string, -1 otherwise.
  static int dataTypeFromString(const std::string& text);

  /// The envelope text, with "internal" when asked for and the record has a URL; "" after
  /// the failed check "[VTAbstractServerData] Unable to convert data to JSON".
  std::string JSONRepresentationWithInternal(bool withInternal) const;
  /// The envelope without "internal": a request body.
  std::string JSONRepresentation() const;

  // ---- Archives -----------------------------------------------------------------------

  /// The archive form: {"VTAbstractServerData": envelope with "internal",
  /// "VTAbstractServerData_image": PNG bytes (only with a picture)}.
  nlohmann::json encodeWithCoder() const;
  /// The record an archive form stands for; a blank record (untyped, no URL, no payload)
  /// when it stands for none. Never throws.
  static lang::Ptr<VTAbstractServerData> initWithCoder(const nlohmann::json& coder);
  /// What encodeWithCoder writes, without encoding the picture yet. Main thread.
  VTArchivedRecord archivedRecord() const;
  /// The archive form of a snapshot. Any thread.
  static nlohmann::json coderFromArchivedRecord(const VTArchivedRecord& record);
  /// Whether a record is the blank record of initWithCoder.
  bool isBlank() const;

  // ---- State --------------------------------------------------------------------------

  /// The record has a payload.
  bool dataAvailable() const;
  /// The received-bytes buffer exists, is not empty, and no operation is under way.
  bool updatedDataAvailable() const;
  bool doNotCache() const { return m_doNotCacheOverride; }

  /// The record a finished download stands for: an image decodes its bytes and is
  /// itself; any other record builds a new record from its bytes, which takes this
  /// record's URL, or is itself, unchanged, when they build none.
  lang::Ptr<VTAbstractServerData> serverDataFromUpdatedData();

  /// True only when other is a record and both payloads are present and equal.
  bool isEqual(const lang::Object* other) const;
  /// Orders by fetch priority as unsigned 32-bit numbers: -1, 0 or 1.
  int fetchComparator(const VTAbstractServerData& other) const;

  // ---- Transport (system/HTTP/VTServerDataHTTP.cpp) -----------------------------------

  /// Starts a GET of the record's URL; the delegate (borrowed) is told the status.
  void initiateGetWithDelegate(VTServerDataHTTPDelegate* delegate);
  /// Starts a POST of the record's body (its post data, else its envelope).
  void initiatePostWithDelegate(VTServerDataHTTPDelegate* delegate);
  /// Cancels the operation under way and forgets the delegate.
  void clearDelegate();

  void connectionDidReceiveResponse(platform::URLConnection& connection, const platform::URLResponse& response) override;
  void connectionDidReceiveData(platform::URLConnection& connection, const char* data, size_t size) override;
  void connectionDidFinishLoading(platform::URLConnection& connection) override;
  void connectionDidFailWithError(platform::URLConnection& connection, const platform::URLError& error) override;

  // ---- Fields -------------------------------------------------------------------------

  int _dataType() const { return m_dataType; }
  void set_dataType(int v) { m_dataType = v; }
  const std::optional<platform::URLResponse>& _urlResponse() const { return m_urlResponse; }
  VTServerDataHTTPDelegate* _httpDelegate() const { return m_httpDelegate; }
  void set_httpDelegate(VTServerDataHTTPDelegate* v) { m_httpDelegate = v; }
  const std::optional<std::string>& _receivedData() const { return m_receivedData; }
  void set_receivedData(std::optional<std::string> v) { m_receivedData = std::move(v); }
  const std::shared_ptr<platform::URLConnection>& _urlConnection() const { return m_urlConnection; }
  const std::shared_ptr<const VTImage>& _image() const { return m_image; }
  void set_image(std::shared_ptr<const VTImage> v) { m_image = std::move(v); }
  bool _doNotCacheOverride() const { return m_doNotCacheOverride; }
  void set_doNotCacheOverride(bool v) { m_doNotCacheOverride = v; }
  int _fetchPriority() const { return m_fetchPriority; }
  void set_fetchPriority(int v) { m_fetchPriority = v; }
  bool _freshThisSession() const { return m_freshThisSession; }
  void set_freshThisSession(bool v) { m_freshThisSession = v; }
  bool _placeInPermanentCache() const { return m_placeInPermanentCache; }
  void set_placeInPermanentCache(bool v) { m_placeInPermanentCache = v; }
  /// The payload: a JSON object, or null for none.
  const nlohmann::json& _mainDataDictionary() const { return m_mainDataDictionary; }
  nlohmann::json& _mainDataDictionary() { return m_mainDataDictionary; }
  void set_mainDataDictionary(nlohmann::json v) { m_mainDataDictionary = std::move(v); }
  const std::optional<std::string>& _postData() const { return m_postData; }
  void set_postData(std::optional<std::string> v) { m_postData = std::move(v); }
  /// Seconds since 1970; 0 for a record that carries no time.
  double _timeStamp() const { return m_timeStamp; }
  void set_timeStamp(double v) { m_timeStamp = v; }
  const platform::URL& _url() const { return m_url; }
  void set_url(const platform::URL& v) { m_url = v; }
  int _networkOpAttemptCount() const { return m_networkOpAttemptCount; }
  void set_networkOpAttemptCount(int v) { m_networkOpAttemptCount = v; }
  bool _networkOpInProgress() const { return m_networkOpInProgress; }
  void set_networkOpInProgress(bool v) { m_networkOpInProgress = v; }

 protected:
  /// A record without a time (stampTime false): page descriptions made for a URL.
  explicit VTAbstractServerData(bool stampTime);

 private:
  int m_dataType = VTDataTypeNone;
  std::optional<platform::URLResponse> m_urlResponse;       // of the operation under way
  VTServerDataHTTPDelegate* m_httpDelegate = nullptr;       // borrowed: the queue that started it
  std::optional<std::string> m_receivedData;                // bytes of the last download
  std::shared_ptr<platform::URLConnection> m_urlConnection; // the operation under way
  std::shared_ptr<const VTImage> m_image;
  bool m_doNotCacheOverride = false;  // "nocache"
  int m_fetchPriority = 0;            // "pri": lower first
  bool m_freshThisSession = false;    // downloaded since the process started
  bool m_placeInPermanentCache = false;
  nlohmann::json m_mainDataDictionary;  // the payload, or null
  std::optional<std::string> m_postData;
  double m_timeStamp = 0;
  platform::URL m_url;
  int m_networkOpAttemptCount = 0;
  bool m_networkOpInProgress = false;

  void initiate(const char* method, VTServerDataHTTPDelegate* delegate);

  VTAbstractServerData(const VTAbstractServerData&) = delete;
  VTAbstractServerData& operator=(const VTAbstractServerData&) = delete;
};

#endif
