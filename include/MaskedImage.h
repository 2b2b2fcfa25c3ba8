// The batch that draws static sprites through a mask image.
#ifndef MASKEDIMAGE_H
#define MASKEDIMAGE_H

#include <lang/Object.h>

class MaskedImage : public lang::Object {};

#endif
