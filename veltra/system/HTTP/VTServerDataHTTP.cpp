// The transport of server data records: a record fetches or posts itself through a URL
// connection, collects the answer in its own fields and reports one status to the queue
// that started it.

#include <system/HTTP/VTFetchManager.h>
#include <system/HTTP/VTServerDataHTTPDelegate.h>
#include <system/ServerData/VTAbstractServerData.h>
#include <system/Session/VTPrivateSession.h>
#include <system/VTLog.h>

void VTAbstractServerData::initiateGetWithDelegate(VTServerDataHTTPDelegate* delegate) { initiate("GET", delegate); }

void VTAbstractServerData::initiatePostWithDelegate(VTServerDataHTTPDelegate* delegate) { initiate("POST", delegate); }

void VTAbstractServerData::initiate(const char* method, VTServerDataHTTPDelegate* delegate) {
  const bool post = std::string(method) == "POST";
  if (m_url.empty()) VTCheckFailed("[VTServerDataHTTP] no _url defined");
  if (!delegate) VTCheckFailed("[VTServerDataHTTP] no delegate defined");
  if (m_urlConnection) {
    m_urlConnection->cancel();
    m_urlConnection.reset();
  }
  m_httpDelegate = delegate;
  if (post && m_dataType == VTDataTypeUIDescription) m_doNotCacheOverride = true;
  ++m_networkOpAttemptCount;

  platform::URLRequest request;
  request.url = m_url;
  request.method = method;
  if (post) request.body = m_postData ? *m_postData : JSONRepresentation();
  VTPrivateSession::sharedInstance()->addHeadersToURLRequest(&request);

  m_urlConnection = platform::URLConnection::start(request, this);
  if (!m_urlConnection) {
    VTCheckFailed(post ? "[VTServerDataHTTP] no POST connection constructed" : "[VTServerDataHTTP] no GET connection constructed");
    lang::Ptr<VTAbstractServerData> keep(this);
    if (m_httpDelegate) m_httpDelegate->serverDataFinishedNetworkOpWithStatus(this, VTNetworkOpConnectionError);
    return;
  }
  m_networkOpInProgress = true;
  m_receivedData = std::string();
}

void VTAbstractServerData::clearDelegate() {
  if (m_urlConnection) {
    m_urlConnection->cancel();
    m_urlConnection.reset();
    // No operation is under way any more, so the record may be started again.
    m_networkOpInProgress = false;
  }
  m_httpDelegate = nullptr;
}

void VTAbstractServerData::connectionDidReceiveResponse(platform::URLConnection&, const platform::URLResponse& response) {
  m_urlResponse = response;
  m_receivedData = std::string();  // only the body after the last response counts
}

void VTAbstractServerData::connectionDidReceiveData(platform::URLConnection&, const char* data, size_t size) {
  if (!m_receivedData) m_receivedData = std::string();
  m_receivedData->append(data, size);
}

void VTAbstractServerData::connectionDidFinishLoading(platform::URLConnection&) {
  lang::Ptr<VTAbstractServerData> keep(this);  // the delegate may let this record go
  const int code = m_urlResponse ? m_urlResponse->statusCode : 0;
  m_networkOpInProgress = false;
  m_urlConnection.reset();
  const platform::URL finalURL = m_urlResponse ? m_urlResponse->url : m_url;
  const bool moved = !finalURL.empty() && finalURL != m_url;

  if (moved && m_dataType == VTDataTypeNullPost) {
    if (m_httpDelegate) m_httpDelegate->serverDataFinishedNetworkOpWithStatus(this, VTNetworkOpRedirectedPost);
  } else if (code == 0 || code == 200 || code == 201 || code == 202) {
    // The delegate sees the record with the URL it asked for; the swap comes after,
    // unless the delegate has already started the record again.
    const int operation = m_networkOpAttemptCount;
    if (m_httpDelegate) m_httpDelegate->serverDataFinishedNetworkOpWithStatus(this, VTNetworkOpSuccess);
    if (m_networkOpAttemptCount != operation) return;
    m_httpDelegate = nullptr;
    if (moved) {
      VTFetchManager::sharedInstance()->clearUrlFromCache(finalURL);
      m_url = finalURL;
    }
  } else {
    int status = VTNetworkOpHTTPError;
    if (code == 410)
      status = VTNetworkOpGone;
    else if (code == 400 && VTPrivateSession::sharedInstance()->is2dotXOSVersion())
      status = VTNetworkOpOldSystemBadRequest;
    if (m_httpDelegate) m_httpDelegate->serverDataFinishedNetworkOpWithStatus(this, status);
  }
  m_urlResponse.reset();
}

void VTAbstractServerData::connectionDidFailWithError(platform::URLConnection&, const platform::URLError&) {
  lang::Ptr<VTAbstractServerData> keep(this);
  m_urlConnection.reset();
  const bool notFound = m_urlResponse && m_urlResponse->statusCode == 404;
  m_urlResponse.reset();
  m_receivedData.reset();
  m_networkOpInProgress = false;
  if (m_httpDelegate)
    m_httpDelegate->serverDataFinishedNetworkOpWithStatus(this, notFound ? VTNetworkOpNotFound : VTNetworkOpConnectionError);
}
