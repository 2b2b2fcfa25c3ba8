/*
 * Passes every stream call straight to the wrapped stream m_in. A subclass then overrides only the
 * calls it changes.
 */
#include <io/FilterInputStream.h>

namespace io {

FilterInputStream::~FilterInputStream() {}

int FilterInputStream::read(void* data, int size) { return m_in->read(data, size); }

int FilterInputStream::skip(int n) { return m_in->skip(n); }

bool FilterInputStream::seek(int offset, SeekMode mode) { return m_in->seek(offset, mode); }

int FilterInputStream::available() const { return m_in->available(); }

lang::String FilterInputStream::toString() const { return m_in->toString(); }

}  // namespace io
