// An image record: a picture fetched from any address and decoded.
#ifndef VELTRA_SYSTEM_SERVERDATA_VTIMAGEDATA_H
#define VELTRA_SYSTEM_SERVERDATA_VTIMAGEDATA_H

#include <system/ServerData/VTAbstractServerData.h>

class VTImageData : public VTAbstractServerData {
 public:
  explicit VTImageData(const platform::URL& url);

  /// Decodes the received bytes into the picture when updatedDataAvailable() holds and
  /// they form one (within the limits of VTImage).
  void convertToImageDataIfAble();
  /// The picture, decoding first when there is none yet; null when there is none.
  std::shared_ptr<const VTImage> imageDataAsUIImage();
};

#endif
