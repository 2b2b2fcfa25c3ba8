// AES-256-CBC with a zero IV and PKCS#7 padding through OpenSSL's EVP interface.
#include <encrypt.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>

namespace {

const int KEY_BYTES = 32;
const int BLOCK_BYTES = 16;

// The key as the cipher takes it: the first 32 bytes, zero-padded. Wiped when it goes.
class KeyBuffer {
 public:
  explicit KeyBuffer(const lang::Array<unsigned char>& key) {
    std::memset(m_bytes, 0, sizeof m_bytes);
    const int n = key.size() < KEY_BYTES ? key.size() : KEY_BYTES;
    if (n > 0) std::memcpy(m_bytes, key.data(), size_t(n));
  }
  ~KeyBuffer() { OPENSSL_cleanse(m_bytes, sizeof m_bytes); }
  KeyBuffer(const KeyBuffer&) = delete;
  KeyBuffer& operator=(const KeyBuffer&) = delete;

  const unsigned char* bytes() const { return m_bytes; }

 private:
  unsigned char m_bytes[KEY_BYTES];
};

class CipherContext {
 public:
  CipherContext() : m_ctx(EVP_CIPHER_CTX_new()) {}
  ~CipherContext() { EVP_CIPHER_CTX_free(m_ctx); }  // also wipes the expanded key
  CipherContext(const CipherContext&) = delete;
  CipherContext& operator=(const CipherContext&) = delete;

  EVP_CIPHER_CTX* get() const { return m_ctx; }

 private:
  EVP_CIPHER_CTX* m_ctx;
};

// The whole operation in one direction (1 encrypts, 0 decrypts). The output array is
// sized input + 16 first: encryption adds at most one block, decryption never grows,
// and EVP's update wants that much room either way.
bool crypt(int direction, const lang::Array<unsigned char>& key, const unsigned char* input, int inputLength,
           lang::Array<unsigned char>& output) {
  if (inputLength < 0 || inputLength > INT_MAX - BLOCK_BYTES) return false;
  output.resize(inputLength + BLOCK_BYTES);
  std::memset(output.data(), 0, size_t(output.size()));

  // Decryption wants whole blocks and at least one of them (the padding block); EVP
  // would find out at its final step, this says it plainly.
  bool ok = direction == 1 || (inputLength > 0 && inputLength % BLOCK_BYTES == 0);

  int produced = 0;
  if (ok) {
    const KeyBuffer keyBytes(key);
    const unsigned char iv[BLOCK_BYTES] = {};
    CipherContext ctx;
    int n = 0;
    ok = ctx.get() && EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, keyBytes.bytes(), iv, direction) == 1;
    if (ok && inputLength > 0) {
      ok = EVP_CipherUpdate(ctx.get(), output.data(), &n, input, inputLength) == 1;
      produced = n;
    }
    if (ok) {
      ok = EVP_CipherFinal_ex(ctx.get(), output.data() + produced, &n) == 1;
      produced += n;
    }
  }

  if (!ok) {
    // What a failed decryption left behind is mostly plain text (all but the last
    // block when only the padding was wrong): it does not stay in the caller's array.
    OPENSSL_cleanse(output.data(), size_t(output.size()));
    return false;
  }
  output.resize(produced);
  return true;
}

const unsigned char* bytesOf(const lang::Array<unsigned char>& a) { return a.size() > 0 ? a.data() : nullptr; }

}  // namespace

bool encrypt(const lang::Array<unsigned char>& key, const unsigned char* input, int inputLength,
             lang::Array<unsigned char>& output) {
  return crypt(1, key, input, inputLength, output);
}

bool decrypt(const lang::Array<unsigned char>& key, const unsigned char* input, int inputLength,
             lang::Array<unsigned char>& output) {
  return crypt(0, key, input, inputLength, output);
}

bool encrypt(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& input,
             lang::Array<unsigned char>& output) {
  return crypt(1, key, bytesOf(input), input.size(), output);
}

bool decrypt(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& input,
             lang::Array<unsigned char>& output) {
  return crypt(0, key, bytesOf(input), input.size(), output);
}

bool isCiphertextLength(long long inputLength) { return inputLength > 0 && inputLength % BLOCK_BYTES == 0; }

std::string decryptFailureReason(long long inputLength, const char* keyName) {
  if (!isCiphertextLength(inputLength))
    return "not an encrypted data file (its length, " + std::to_string(inputLength) + " bytes, is not a multiple of " +
           std::to_string(BLOCK_BYTES) + ")";
  return std::string("wrong ") + keyName + ", or not an encrypted data file";
}
