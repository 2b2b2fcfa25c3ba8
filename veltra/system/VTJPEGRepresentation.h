// JPEG encoding of a decoded picture (libjpeg), for uploads.
#ifndef VELTRA_SYSTEM_VTJPEGREPRESENTATION_H
#define VELTRA_SYSTEM_VTJPEGREPRESENTATION_H

#include <system/VTImage.h>

#include <string>

/// The picture as baseline JPEG bytes of quality 0 to 1 (held within that range); the
/// colours of translucent pixels are taken over black. "" when libjpeg fails.
std::string VTJPEGRepresentation(const VTImage& image, float quality);

#endif
