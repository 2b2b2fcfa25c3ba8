// Conversion between UTF-8, UTF-16 and UTF-32, one code point at a time.
#include <lang/UTFConverter.h>

#include <cstddef>

namespace lang {

namespace {

// Covers both halves, high (D800 to DBFF) and low (DC00 to DFFF), so one test rejects either kind
// as a code point.
inline bool isSurrogate(unsigned cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// With bytes 0x12 0x34, big order gives 0x1234 and little order gives 0x3412.
inline unsigned read16(const unsigned char* p, bool big) {
  return big ? (unsigned(p[0]) << 8) | p[1] : (unsigned(p[1]) << 8) | p[0];
}

// The reverse of read16: only the low 16 bits of u are stored.
inline void write16(unsigned char* p, unsigned u, bool big) {
  p[big ? 0 : 1] = static_cast<unsigned char>(u >> 8);
  p[big ? 1 : 0] = static_cast<unsigned char>(u);
}

}  // namespace

UTFConverter::UTFConverter(EncodingType enc) : m_enc(enc) {
  // The machine-order types name this little-endian machine's order.
  if (enc == ENCODING_UTF16) m_enc = ENCODING_UTF16LE;
  if (enc == ENCODING_UTF32) m_enc = ENCODING_UTF32LE;
}

// Returns 1 with code and used set. On failure it returns 0, and used says how far to skip; 0
// means too few bytes, which allocateString raises to one.
int UTFConverter::decode(const void* begin, const void* end, int* used, int* code) const {
  const unsigned char* b = static_cast<const unsigned char*>(begin);
  const std::ptrdiff_t avail = static_cast<const unsigned char*>(end) - b;

  switch (m_enc) {
    case ENCODING_ASCII:
      if (avail < 1) {
        *used = 0;
        return 0;
      }
      *code = b[0];
      *used = 1;
      return 1;

    case ENCODING_UTF8: {
      if (avail < 1) {
        *used = 0;
        return 0;
      }
      // Every failure skips just the lead byte, so the bytes after a broken sequence
      // are decoded on their own.
      *used = 1;
      const unsigned lead = b[0];
      if (lead < 0x80) {
        // A zero byte fails with used 1, so a NUL is stepped over and never decoded.
        if (lead == 0) return 0;
        *code = int(lead);
        return 1;
      }
      int k;
      unsigned cp;
      unsigned least;  // smallest code point of this length; below it the form is overlong
      if (lead < 0xC0) {
        return 0;  // continuation byte without a lead
      } else if (lead < 0xE0) {
        k = 1, cp = lead & 0x1F, least = 0x80;
      } else if (lead < 0xF0) {
        k = 2, cp = lead & 0x0F, least = 0x800;
      } else if (lead < 0xF8) {
        k = 3, cp = lead & 0x07, least = 0x10000;
      } else {
        return 0;
      }
      // A sequence cut off by the end fails after taking only the lead byte.
      if (avail < k + 1) return 0;
      for (int i = 1; i <= k; ++i) {
        if ((b[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b[i] & 0x3F);
      }
      // For C0 80, cp is 0, which is below least (0x80), so the overlong form fails. Leads F5 to
      // F7 get past the lead test but give values above 0x10FFFF, which are refused here.
      if (cp < least || cp > 0x10FFFF || isSurrogate(cp)) return 0;
      *code = int(cp);
      *used = k + 1;
      return 1;
    }

    case ENCODING_UTF16BE:
    case ENCODING_UTF16LE: {
      const bool big = m_enc == ENCODING_UTF16BE;
      if (avail < 2) {
        *used = 0;
        return 0;
      }
      const unsigned u1 = read16(b, big);
      if (!isSurrogate(u1)) {
        *code = int(u1);
        *used = 2;
        return 1;
      }
      // A lone surrogate, or a high unit not followed by a low one, is skipped unit
      // by unit; the unit after it is decoded on its own.
      *used = 2;
      // A value above DBFF is a low unit with no high unit before it.
      if (u1 > 0xDBFF || avail < 4) return 0;
      const unsigned u2 = read16(b + 2, big);
      // D83D DE00 gives 0x3D * 1024 + 0x200 + 0x10000 = 0x1F600.
      if (u2 < 0xDC00 || u2 > 0xDFFF) return 0;
      *code = int((u1 - 0xD800) * 1024 + (u2 - 0xDC00) + 0x10000);
      *used = 4;
      return 1;
    }

    case ENCODING_UTF32BE:
    case ENCODING_UTF32LE: {
      if (avail < 4) {
        *used = 0;
        return 0;
      }
      // The value is returned as read, without the range or surrogate checks of the other cases.
      const unsigned v = m_enc == ENCODING_UTF32BE
                             ? (unsigned(b[0]) << 24) | (unsigned(b[1]) << 16) | (unsigned(b[2]) << 8) | b[3]
                             : (unsigned(b[3]) << 24) | (unsigned(b[2]) << 16) | (unsigned(b[1]) << 8) | b[0];
      *code = int(v);
      *used = 4;
      return 1;
    }

    // Fails without setting used or code, so the caller's preset values stand.
    default:
      return 0;
  }
}

// written is cleared first, so every failure reports nothing written; success returns 1.
int UTFConverter::encode(void* begin, void* end, int* written, int code) const {
  unsigned char* b = static_cast<unsigned char*>(begin);
  const std::ptrdiff_t room = static_cast<unsigned char*>(end) - b;
  const unsigned cp = unsigned(code);
  *written = 0;

  switch (m_enc) {
    case ENCODING_ASCII:
      if (cp >= 128 || room < 1) return 0;
      b[0] = static_cast<unsigned char>(cp);
      *written = 1;
      return 1;

    case ENCODING_UTF8: {
      // code is read as unsigned, so a negative int wraps above 0x10FFFF and is refused here.
      if (cp == 0 || cp > 0x10FFFF || isSurrogate(cp)) return 0;
      int n;
      if (cp < 0x80) {
        n = 1;
      } else if (cp < 0x800) {
        n = 2;
      } else if (cp < 0x10000) {
        n = 3;
      } else {
        n = 4;
      }
      // Room is checked before any byte is written, so a failure leaves the buffer untouched.
      if (room < n) return 0;
      if (n == 1) {
        b[0] = static_cast<unsigned char>(cp);
      } else {
        // Indexed by sequence length; slots 0 and 1 are never read, because n is at least 2 here.
        static const unsigned char leadMark[5] = {0, 0, 0xC0, 0xE0, 0xF0};
        // U+00E9 gives n = 2, then b[1] = 0x80 | 0x29 = 0xA9 and b[0] = 0xC0 | 3 = 0xC3.
        for (int i = n - 1; i > 0; --i) b[i] = static_cast<unsigned char>(0x80 | ((cp >> (6 * (n - 1 - i))) & 0x3F));
        b[0] = static_cast<unsigned char>(leadMark[n] | (cp >> (6 * (n - 1))));
      }
      *written = n;
      return 1;
    }

    case ENCODING_UTF16BE:
    case ENCODING_UTF16LE: {
      const bool big = m_enc == ENCODING_UTF16BE;
      if (cp > 0x10FFFF || isSurrogate(cp)) return 0;
      if (cp < 0x10000) {
        if (room < 2) return 0;
        write16(b, cp, big);
        *written = 2;
        return 1;
      }
      if (room < 4) return 0;
      // U+1F600 gives 0xF600 >> 10 = 0x3D, so 0xD83D, and a low unit of 0x200 + 0xDC00 = 0xDE00.
      write16(b, ((cp - 0x10000) >> 10) + 0xD800, big);
      write16(b + 2, (cp & 0x3FF) + 0xDC00, big);
      *written = 4;
      return 1;
    }

    case ENCODING_UTF32BE:
    case ENCODING_UTF32LE: {
      if (room < 4) return 0;
      for (int i = 0; i < 4; ++i) {
        // Big order writes shifts 24, 16, 8, 0 and little order writes 0, 8, 16, 24; the value is
        // not range-checked.
        const int shift = m_enc == ENCODING_UTF32BE ? 24 - 8 * i : 8 * i;
        b[i] = static_cast<unsigned char>(cp >> shift);
      }
      *written = 4;
      return 1;
    }

    default:
      return 0;
  }
}

}  // namespace lang
