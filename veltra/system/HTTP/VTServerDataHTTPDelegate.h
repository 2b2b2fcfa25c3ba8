// What a server data record's network operation tells the queue that started it.
#ifndef VELTRA_SYSTEM_HTTP_VTSERVERDATAHTTPDELEGATE_H
#define VELTRA_SYSTEM_HTTP_VTSERVERDATAHTTPDELEGATE_H

class VTAbstractServerData;

/// Network-operation statuses.
enum VTNetworkOpStatus {
  VTNetworkOpSuccess = 0,         ///< no HTTP answer, or 200, 201, 202 (a bodiless post: and no redirect)
  VTNetworkOpConnectionError = 2, ///< no connection, or it failed without a 404 answer
  VTNetworkOpHTTPError = 3,       ///< any other HTTP status
  VTNetworkOpNotFound = 4,        ///< the connection failed after a 404 answer
  VTNetworkOpGone = 5,            ///< 410
  VTNetworkOpRedirectedPost = 6,  ///< a bodiless post finished at another address
  VTNetworkOpOldSystemBadRequest = 7,  ///< 400 on a system of major version 2
};

class VTServerDataHTTPDelegate {
 public:
  virtual ~VTServerDataHTTPDelegate() = default;
  /// Sent once per finished operation, on the main thread. The delegate may let the
  /// record go during the call: the record keeps itself alive until the call returns.
  virtual void serverDataFinishedNetworkOpWithStatus(VTAbstractServerData* serverData, int status) = 0;
};

#endif
