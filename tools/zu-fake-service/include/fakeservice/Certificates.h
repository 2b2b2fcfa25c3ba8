// A certificate authority and a server certificate made at run time for the local fake
// services: a client trusts the authority (through a CA file), the fake service presents
// the certificate. The server certificate names "localhost" and 127.0.0.1.
#ifndef FAKESERVICE_CERTIFICATES_H
#define FAKESERVICE_CERTIFICATES_H

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace fakeservice {

class Certificates {
 public:
  /// The process's certificates, made on first use (P-256 keys, valid from an hour ago
  /// for a day). Thread-safe.
  static const Certificates& shared();

  X509* caCertificate() const { return m_caCert; }
  X509* serverCertificate() const { return m_serverCert; }
  EVP_PKEY* serverKey() const { return m_serverKey; }
  /// The authority's certificate in PEM form, for a CA file.
  const std::string& caPem() const { return m_caPem; }

  /// A second authority's certificate in PEM form, one that signed nothing the fake
  /// services present: trusting it alone must make every request fail.
  const std::string& strangerCaPem() const { return m_strangerPem; }

  ~Certificates();

 private:
  Certificates();
  Certificates(const Certificates&) = delete;
  Certificates& operator=(const Certificates&) = delete;

  EVP_PKEY* m_caKey = nullptr;
  X509* m_caCert = nullptr;
  EVP_PKEY* m_serverKey = nullptr;
  X509* m_serverCert = nullptr;
  std::string m_caPem;
  std::string m_strangerPem;
};

}  // namespace fakeservice

#endif
