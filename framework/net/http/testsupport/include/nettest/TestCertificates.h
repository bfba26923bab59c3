#pragma once

// Certificates for TLS tests, made with OpenSSL's API into a folder of the
// caller's: a test CA and server identities signed by it or by themselves.
// Nothing of it is ever committed. EC P-256 keys, SHA-256 signatures.

#include <string>

namespace nettest {

struct Identity {
    std::string certificateFile;
    std::string keyFile;
};

class TestCertificates {
public:
    // Writes every file into the folder (which must exist).
    explicit TestCertificates(const std::string& folder);

    // The test CA's certificate: the trust file of the tests.
    const std::string& caFile() const { return m_caFile; }
    // For "localhost" and 127.0.0.1, valid now, signed by the CA.
    const Identity& good() const { return m_good; }
    // The same names, expired yesterday.
    const Identity& expired() const { return m_expired; }
    // For "other.example" only.
    const Identity& otherName() const { return m_otherName; }
    // For "localhost", signed by itself.
    const Identity& selfSigned() const { return m_selfSigned; }

private:
    std::string m_caFile;
    Identity m_good;
    Identity m_expired;
    Identity m_otherName;
    Identity m_selfSigned;
};

} // namespace nettest
