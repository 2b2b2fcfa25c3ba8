// Server data records: the envelope, the archive form, equality and ordering.

#include <system/ServerData/VTAbstractServerData.h>
#include <system/ServerData/VTAnalyticData.h>
#include <system/ServerData/VTDeviceToken.h>
#include <system/ServerData/VTImageData.h>
#include <system/ServerData/VTNullPost.h>
#include <system/ServerData/VTUIDescription.h>
#include <system/VTConfig.h>
#include <system/VTImage.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <lang/Format.h>
#include <lang/Throwable.h>
#include <platform/runloop.h>

#include <cmath>
#include <cstdint>

// The type strings written to and read from "meta"."type"; dataTypeFromString matches them
// exactly, so text differing in case or spacing gives -1.
const char* const KDataTypeAnalyticData = "analytic";
const char* const KDataTypeUIDescription = "uidesc";
const char* const KDataTypeImage = "image";
const char* const KDataTypeDeviceToken = "token";
const char* const KDataTypeNullPost = "nullpost";
const char* const KDataTypeUnknown = "unknown";

// Envelope keys; "internal" is written only for archives and is read back by the envelope reader.
const char* const KTopLevelKeyMetadata = "meta";
const char* const KTopLevelKeyData = "data";
const char* const KTopLevelKeyInternal = "internal";
const char* const KMetadataKeyType = "type";
const char* const KMetadataKeyTimeStamp = "timestamp";
const char* const KInternalKeyUrl = "url";
const char* const KInternalKeyFetchPriority = "pri";
const char* const KInternalKeyDoNotCache = "nocache";

namespace {

using json = nlohmann::json;

// Keys of the archive form built by coderFromArchivedRecord and read by initWithCoder.
const char* const ARCHIVE_KEY = "VTAbstractServerData";
const char* const ARCHIVE_IMAGE_KEY = "VTAbstractServerData_image";

// Whole seconds, cut towards zero, within the range a JSON integer holds.
long long wholeSeconds(double seconds) {
  // NaN is the only value unequal to itself, and it is written as 0. The bounds keep the cast
  // defined: values beyond about ±9.2e18 clamp to the 64-bit limits, and the rest truncate, so
  // 1234.9 gives 1234 and -2.7 gives -2.
  if (!(seconds == seconds)) return 0;
  if (seconds >= 9.2e18) return INT64_MAX;
  if (seconds <= -9.2e18) return INT64_MIN;
  return (long long)std::trunc(seconds);
}

}  // namespace

// The message joins both texts, e.g. "VTAbstractServerData noinit: Unable to decode data"; only
// the pointers are kept, so both texts must outlive the exception.
VTServerDataException::VTServerDataException(const char* name, const char* reason)
    : lang::Exception(lang::Format("{0}: {1}", name, reason)), m_name(name), m_reason(reason) {}

// The stamp is the main run loop's wall time in seconds. A record read from an envelope has it
// replaced by "meta"."timestamp", or by 0.
VTAbstractServerData::VTAbstractServerData() : m_timeStamp(platform::RunLoop::main().wallTime()) {}

VTAbstractServerData::VTAbstractServerData(bool stampTime) : m_timeStamp(stampTime ? platform::RunLoop::main().wallTime() : 0) {}

VTAbstractServerData::~VTAbstractServerData() { clearDelegate(); }

std::string VTAbstractServerData::stringFromDataType(int dataType) {
  switch (dataType) {
    case VTDataTypeAnalytic: return KDataTypeAnalyticData;
    case VTDataTypeUIDescription: return KDataTypeUIDescription;
    case VTDataTypeImage: return KDataTypeImage;
    case VTDataTypeDeviceToken: return KDataTypeDeviceToken;
    case VTDataTypeNullPost: return KDataTypeNullPost;
    default: return KDataTypeUnknown;
  }
}

// Tries each known type from 1 to 5 in turn. "unknown" can never match, because only numbers
// outside that range map to it, so both unknown text and "unknown" itself give -1.
int VTAbstractServerData::dataTypeFromString(const std::string& text) {
  for (int type = VTDataTypeAnalytic; type <= VTDataTypeNullPost; ++type)
    if (text == stringFromDataType(type)) return type;
  return -1;
}

lang::Ptr<VTAbstractServerData> VTAbstractServerData::serverDataFromJSONData(const std::string& jsonData) {
  return serverDataFromJSONDataImageData(jsonData, nullptr);
}

lang::Ptr<VTAbstractServerData> VTAbstractServerData::serverDataFromJSONDataImageData(const std::string& jsonData,
                                                                                      const std::string* imageData) {
  // Empty text, or text that is not a JSON object, throws. A well-formed object with missing or
  // wrong members instead fails a check and returns null, so callers must handle both outcomes.
  if (jsonData.empty())
    lang::throwError(VTServerDataException("VTAbstractServerData noinit", "No data supplied to initFromJSONData"));
  json envelope;
  if (!VTParseJSON(jsonData, envelope) || !envelope.is_object())
    lang::throwError(VTServerDataException("VTAbstractServerData noinit", "Unable to decode data"));

  const auto meta = envelope.find(KTopLevelKeyMetadata);
  if (meta == envelope.end() || !meta->is_object()) {
    VTCheckFailed("[VTAbstractServerData] No metadata in serverDataFromJSONData");
    return nullptr;
  }
  const auto typeText = meta->find(KMetadataKeyType);
  if (typeText == meta->end() || !typeText->is_string()) {
    VTCheckFailed("[VTAbstractServerData] No dataTypeString in serverDataFromJSONData");
    return nullptr;
  }

  // The type picks the subclass, and -1 from an unrecognised string falls to the default and
  // returns null. A page description starts at ENVELOPE_PAGE_PRIORITY with sub-priority 0, and
  // "internal"."pri" replaces that when present.
  const int type = dataTypeFromString(typeText->get<std::string>());
  lang::Ptr<VTAbstractServerData> record;
  switch (type) {
    case VTDataTypeAnalytic: record = new VTAnalyticData(); break;
    case VTDataTypeUIDescription: record = new VTUIDescription(platform::URL(), VTConfig::ENVELOPE_PAGE_PRIORITY, 0); break;
    case VTDataTypeImage: record = new VTImageData(platform::URL()); break;
    case VTDataTypeDeviceToken: record = new VTDeviceToken(); break;
    case VTDataTypeNullPost: record = new VTNullPost(platform::URL()); break;
    default: return nullptr;
  }
  record->m_dataType = type;

  // Members of the wrong kind would leave a record the queues and pages cannot use.
  auto data = envelope.find(KTopLevelKeyData);
  // An absent or null "data" is accepted and leaves the record without a payload, so
  // dataAvailable() is false; an array, string or number is rejected.
  if (data != envelope.end() && !data->is_object() && !data->is_null()) {
    VTCheckFailed("[VTAbstractServerData] data is not an object in serverDataFromJSONData");
    return nullptr;
  }
  const auto internal = envelope.find(KTopLevelKeyInternal);
  if (internal != envelope.end() && !internal->is_object()) {
    VTCheckFailed("[VTAbstractServerData] internal is not an object in serverDataFromJSONData");
    return nullptr;
  }

  const auto stamp = meta->find(KMetadataKeyTimeStamp);
  // A missing or non-numeric timestamp gives 0, the value for a record that carries no time.
  record->m_timeStamp = stamp != meta->end() && stamp->is_number() ? stamp->get<double>() : 0.0;

  if (internal != envelope.end()) {
    const auto url = internal->find(KInternalKeyUrl);
    if (url != internal->end() && url->is_string()) record->m_url = platform::URL(url->get<std::string>());
    const auto priority = internal->find(KInternalKeyFetchPriority);
    // "pri" is required only when "internal" is present. Envelopes without "internal" keep the
    // priority their constructor set.
    if (priority == internal->end() || !priority->is_number()) {
      VTCheckFailed("[VTAbstractServerData] No fetch priority in serverDataFromJSONData");
      return nullptr;
    }
    record->m_fetchPriority = VTJSONInt(*priority);
    const auto noCache = internal->find(KInternalKeyDoNotCache);
    // "nocache" accepts true or false, or a number where any non-zero value means true. Any other
    // kind leaves the constructor's value, which is true for device tokens.
    if (noCache != internal->end()) {
      if (noCache->is_boolean()) record->m_doNotCacheOverride = noCache->get<bool>();
      else if (noCache->is_number()) record->m_doNotCacheOverride = noCache->get<double>() != 0;
    }
  }

  // The payload moves out of the envelope, which is this function's own.
  record->m_mainDataDictionary = data != envelope.end() ? std::move(*data) : json();

  // Picture bytes are used only for image records. Bytes that do not decode leave the record
  // without a picture rather than failing the read.
  if (imageData && type == VTDataTypeImage) {
    std::shared_ptr<const VTImage> image = VTImage::decode(*imageData);
    if (image) record->m_image = image;
  }
  return record;
}

// The members are written one by one, so that the payload is written where it lies
// rather than copied into a whole envelope first.
std::string VTAbstractServerData::JSONRepresentationWithInternal(bool withInternal) const {
  // The timestamp is written as whole seconds, so a stamp of 1234.9 reads back as 1234.
  const json meta = {{KMetadataKeyType, stringFromDataType(m_dataType)}, {KMetadataKeyTimeStamp, wholeSeconds(m_timeStamp)}};
  std::string text = "{\"" + std::string(KTopLevelKeyMetadata) + "\":" + VTDumpJSON(meta);
  // "internal" is written only when there is a URL, so a record without one loses its priority and
  // "nocache" flag on an archive round trip.
  if (withInternal && !m_url.empty()) {
    const json internal = {{KInternalKeyUrl, m_url.absoluteString()},
                           {KInternalKeyFetchPriority, m_fetchPriority},
                           {KInternalKeyDoNotCache, m_doNotCacheOverride}};
    text += ",\"" + std::string(KTopLevelKeyInternal) + "\":" + VTDumpJSON(internal);
  }
  if (!m_mainDataDictionary.is_null()) {
    const std::string data = VTDumpJSON(m_mainDataDictionary);
    // An empty dump is taken as failure, and the whole envelope becomes "" rather than an envelope
    // without its payload.
    if (data.empty()) {
      VTCheckFailed("[VTAbstractServerData] Unable to convert data to JSON");
      return std::string();
    }
    text += ",\"" + std::string(KTopLevelKeyData) + "\":" + data;
  }
  // Closes the object opened with {"meta":, giving for example
  // {"meta":{...},"internal":{...},"data":{...}}.
  return text + "}";
}

std::string VTAbstractServerData::JSONRepresentation() const { return JSONRepresentationWithInternal(false); }

VTArchivedRecord VTAbstractServerData::archivedRecord() const {
  VTArchivedRecord archived;
  // The envelope text is built on the calling thread while the picture is only shared, so the PNG
  // encoding can be left to coderFromArchivedRecord on another thread.
  archived.envelope = JSONRepresentationWithInternal(true);
  archived.image = m_image;
  return archived;
}

json VTAbstractServerData::coderFromArchivedRecord(const VTArchivedRecord& record) {
  json coder = {{ARCHIVE_KEY, record.envelope}};
  if (record.image) {
    // PNG encoding happens here. A picture that encodes to nothing is left out of the form, so it
    // reads back as a record without a picture.
    const std::string& png = record.image->pngData();
    if (!png.empty()) coder[ARCHIVE_IMAGE_KEY] = json::binary(std::vector<std::uint8_t>(png.begin(), png.end()));
  }
  return coder;
}

json VTAbstractServerData::encodeWithCoder() const { return coderFromArchivedRecord(archivedRecord()); }

lang::Ptr<VTAbstractServerData> VTAbstractServerData::initWithCoder(const json& coder) {
  lang::Ptr<VTAbstractServerData> record;
  if (coder.is_object()) {
    const auto envelope = coder.find(ARCHIVE_KEY);
    const auto image = coder.find(ARCHIVE_IMAGE_KEY);
    if (envelope != coder.end() && envelope->is_string()) {
      std::string imageBytes;
      const bool haveImage = image != coder.end() && image->is_binary();
      // The binary member is copied into a string because the envelope reader takes picture bytes
      // as text.
      if (haveImage) imageBytes.assign(image->get_binary().begin(), image->get_binary().end());
      // The reader's exceptions are caught here, so a damaged archive entry becomes a blank record
      // instead of ending the read.
      try {
        record = serverDataFromJSONDataImageData(envelope->get_ref<const std::string&>(), haveImage ? &imageBytes : nullptr);
      } catch (const lang::Throwable&) {
        record = nullptr;
      }
    }
  }
  // A null result from a failed check or an unknown type also ends here. Callers always get a
  // non-null record and use isBlank() to tell the two cases apart.
  return record ? record : lang::Ptr<VTAbstractServerData>(new VTAbstractServerData(false));
}

// A typed record, or one with a URL, is not blank even without a payload.
bool VTAbstractServerData::isBlank() const { return m_dataType == VTDataTypeNone && m_url.empty() && m_mainDataDictionary.is_null(); }

bool VTAbstractServerData::dataAvailable() const { return !m_mainDataDictionary.is_null(); }

bool VTAbstractServerData::updatedDataAvailable() const {
  // While an operation is in progress, the buffer may hold only part of the answer, so it is not
  // offered.
  return m_receivedData && !m_receivedData->empty() && !m_networkOpInProgress;
}

lang::Ptr<VTAbstractServerData> VTAbstractServerData::serverDataFromUpdatedData() {
  if (!updatedDataAvailable()) VTCheckFailed("[VTAbstractServerData] serverDataFromUpdatedData when no data to convert");
  // Images are converted in place and stay the same object, keeping their URL and queue state. The
  // dynamic cast skips the conversion for a record typed as an image that is not a VTImageData.
  if (m_dataType == VTDataTypeImage) {
    if (VTImageData* image = dynamic_cast<VTImageData*>(this)) image->convertToImageDataIfAble();
    return this;
  }
  lang::Ptr<VTAbstractServerData> record;
  try {
    // Other kinds expect the received bytes to be a whole envelope. A missing buffer is read as
    // empty text, which throws and is caught below.
    record = serverDataFromJSONData(m_receivedData ? *m_receivedData : std::string());
  } catch (const lang::Throwable&) {
    record = nullptr;
  }
  // On failure the old record is kept. On success only the URL is carried over, since envelopes
  // without "internal" carry none, so the new record's priority and flags are whatever its
  // envelope and constructor gave it.
  if (!record) return this;
  record->m_url = m_url;
  return record;
}

bool VTAbstractServerData::isEqual(const lang::Object* other) const {
  const VTAbstractServerData* record = dynamic_cast<const VTAbstractServerData*>(other);
  // Two records without a payload are unequal, even a record compared with itself, so records
  // still waiting for data never match.
  return record && !m_mainDataDictionary.is_null() && !record->m_mainDataDictionary.is_null() &&
         m_mainDataDictionary == record->m_mainDataDictionary;
}

int VTAbstractServerData::fetchComparator(const VTAbstractServerData& other) const {
  // Negative priorities become large unsigned values: -1 becomes 4294967295 and orders after 10.
  const std::uint32_t a = std::uint32_t(m_fetchPriority), b = std::uint32_t(other.m_fetchPriority);
  return a < b ? -1 : a > b ? 1 : 0;
}
