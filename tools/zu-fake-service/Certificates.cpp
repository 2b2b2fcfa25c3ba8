// Run-time certificates for the local fake services, made with OpenSSL's API.

#include <fakeservice/Certificates.h>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdlib>

namespace fakeservice {

namespace {

// Aborts, not throws: a failure while making the certificates leaves nothing for the fake to serve
// with.
void check(bool ok) {
  if (!ok) std::abort();  // this machine's OpenSSL cannot make a certificate: the fake cannot serve
}

X509* makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial, bool ca) {
  X509* cert = X509_new();
  check(cert != nullptr);
  // Version numbers count from zero, so 2 means X.509 v3.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("zu tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);

  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The issuer certificate lets authorityKeyIdentifier copy its subject key identifier. A
  // self-signed certificate is its own issuer.
  X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
  auto add = [&](int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  };
  if (ca) {
    add(NID_basic_constraints, "critical,CA:TRUE");
    add(NID_key_usage, "critical,keyCertSign,cRLSign");
    add(NID_subject_key_identifier, "hash");
  } else {
    add(NID_basic_constraints, "critical,CA:FALSE");
    add(NID_key_usage, "critical,digitalSignature");
    add(NID_ext_key_usage, "serverAuth");
    add(NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    add(NID_authority_key_identifier, "keyid");
  }
  // Signed with the issuer's key when there is one, otherwise with the certificate's own key.
  check(X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256()) > 0);
  return cert;
}

// Returns the certificate as PEM text. The string copies the memory BIO's bytes before the BIO is
// freed.
std::string pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string text(data, size_t(size));
  BIO_free(bio);
  return text;
}

}  // namespace

// A function-local static is built once, on the first call, and C++ makes that first construction
// thread-safe.
const Certificates& Certificates::shared() {
  static const Certificates certificates;
  return certificates;
}

// The server certificate is signed by the test authority, whose PEM is what clients get to trust.
Certificates::Certificates() {
  m_caKey = EVP_EC_gen("P-256");
  m_serverKey = EVP_EC_gen("P-256");
  check(m_caKey && m_serverKey);
  m_caCert = makeCertificate(m_caKey, "zu test authority", nullptr, nullptr, 1, true);
  m_serverCert = makeCertificate(m_serverKey, "localhost", m_caCert, m_caKey, 2, false);
  m_caPem = pem(m_caCert);

  // A second self-signed authority that signed nothing served here. Only its PEM is kept, and its
  // key and certificate are freed at once.
  EVP_PKEY* strangerKey = EVP_EC_gen("P-256");
  check(strangerKey != nullptr);
  X509* stranger = makeCertificate(strangerKey, "zu test stranger", nullptr, nullptr, 3, true);
  m_strangerPem = pem(stranger);
  X509_free(stranger);
  EVP_PKEY_free(strangerKey);
}

// Frees the four objects the constructor kept; the stranger's were already freed there.
Certificates::~Certificates() {
  X509_free(m_serverCert);
  X509_free(m_caCert);
  EVP_PKEY_free(m_serverKey);
  EVP_PKEY_free(m_caKey);
}

}  // namespace fakeservice
