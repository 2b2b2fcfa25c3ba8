// The cipher of the game's encrypted files: the data directory's scripts, tables and
// levels (content key) and the saved tables of the documents folder (save key).
#ifndef ENCRYPT_H
#define ENCRYPT_H

#include <lang/Array.h>

#include <string>

/// AES-256 in CBC mode with an all-zero initialisation vector and PKCS#7 padding. The
/// ciphertext is the whole file: no header, length or checksum.
///
/// key: its first 32 bytes are the AES key; a shorter key is padded with zero bytes,
/// bytes after the 32nd are ignored. input: inputLength bytes (0 or more; input may be
/// null when inputLength is 0).
///
/// On success output holds exactly the bytes produced and the result is true;
/// encrypting n bytes gives (n / 16 + 1) x 16 bytes, so an empty input gives one block.
/// On failure the result is false and output holds inputLength + 16 zero bytes (an
/// input longer than INT_MAX - 16 bytes fails at once and leaves output as it was).
///
/// decrypt fails for an input whose length is not a positive multiple of 16 and for
/// bad padding. A wrong key shows only through the padding: the format has no checksum,
/// so about one wrong key in 256 decrypts "successfully" into garbage.
///
/// input must not lie inside output, which is resized. No shared state: threads may
/// call these at once. The routine wipes its own copy of the key before it returns.
bool encrypt(const lang::Array<unsigned char>& key, const unsigned char* input, int inputLength,
             lang::Array<unsigned char>& output);
bool decrypt(const lang::Array<unsigned char>& key, const unsigned char* input, int inputLength,
             lang::Array<unsigned char>& output);

/// The same for a whole byte array. input and output must be different arrays.
bool encrypt(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& input,
             lang::Array<unsigned char>& output);
bool decrypt(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& input,
             lang::Array<unsigned char>& output);

/// Whether inputLength bytes can be a ciphertext at all: a positive multiple of 16.
bool isCiphertextLength(long long inputLength);
/// Why decrypt refused an input of inputLength bytes, for a message that names the file:
/// "not an encrypted data file (its length, N bytes, is not a multiple of 16)" when no
/// ciphertext has that length, else "wrong <keyName>, or not an encrypted data file".
std::string decryptFailureReason(long long inputLength, const char* keyName);

#endif
