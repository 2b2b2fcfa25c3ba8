// Image records.

#include <system/ServerData/VTImageData.h>
#include <system/VTImage.h>

VTImageData::VTImageData(const platform::URL& url) {
  set_dataType(VTDataTypeImage);
  set_url(url);
}

void VTImageData::convertToImageDataIfAble() {
  if (!updatedDataAvailable()) return;
  std::shared_ptr<const VTImage> image = VTImage::decode(*_receivedData());
  // A failed decode keeps any previous picture.
  if (image) set_image(image);
}

std::shared_ptr<const VTImage> VTImageData::imageDataAsUIImage() {
  // Decoding is tried only while there is no picture, so later bytes never replace a picture
  // already decoded.
  if (!_image()) convertToImageDataIfAble();
  return _image();
}
