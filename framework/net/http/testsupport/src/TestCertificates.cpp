/*
 * Builds a small certificate authority in memory and writes PEM files that a TLS server can load.
 * newCertificate fills in and signs a certificate, and writeIdentity stores it beside its key. The
 * constructor makes the CA first, since its key signs three of the four server certificates. Those
 * four share one key and differ in names, dates or signer. The CA's own key isn't written to the
 * folder. A failure noticed by check ends the construction with a runtime_error.
 */
#include "nettest/TestCertificates.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace nettest {

namespace {

// As deleters of the unique_ptr types, these free the OpenSSL objects also when check throws
// halfway.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

void check(bool ok, const char* what)
{
    if (!ok) {
        throw std::runtime_error(std::string("test certificates: ") + what);
    }
}

Key newKey()
{
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int id, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context gives OpenSSL the certificates that some values are computed from: "hash" is
    // taken from the subject's public key, which must therefore be set before.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    check(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

// A certificate for the subject's key, signed by the issuer (itself when
// the issuer is null), valid from `fromDays` to `toDays` days from now.
Certificate newCertificate(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                           long fromDays, long toDays, bool isCA, const char* altNames)
{
    // Counts on across calls, so that certificates from the same issuer get different serial
    // numbers.
    static long serial = 1;
    Certificate certificate(X509_new());
    // The field counts from 0, so 2 means version 3, the one that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial++);
    // Days become seconds relative to now: -3 gives -259200, a start three days ago.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), fromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), toDays * 86400);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Velmora tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    // A self-signed certificate copies its own subject as issuer, so the subject name has to be
    // complete by now.
    X509* signer = issuer ? issuer : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    if (isCA) {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(certificate.get(), signer, NID_subject_alt_name, altNames);
    }
    addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    // The signature covers every field above, so it comes last; a later change would make it
    // invalid.
    check(X509_sign(certificate.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
    return certificate;
}

void writeCertificate(const std::string& path, X509* certificate)
{
    FILE* file = std::fopen(path.c_str(), "w");
    check(file != nullptr, "certificate file");
    // The result is kept until the file is closed, since check may throw.
    const bool ok = PEM_write_X509(file, certificate) == 1;
    std::fclose(file);
    check(ok, "certificate PEM");
}

void writeKey(const std::string& path, EVP_PKEY* key)
{
    FILE* file = std::fopen(path.c_str(), "w");
    check(file != nullptr, "key file");
    // No cipher and no password are given, so the key is written unencrypted and can be loaded
    // without a prompt.
    const bool ok = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(file);
    check(ok, "key PEM");
}

Identity writeIdentity(const std::string& folder, const char* name, X509* certificate, EVP_PKEY* key)
{
    Identity identity{folder + "/" + name + ".pem", folder + "/" + name + ".key"};
    writeCertificate(identity.certificateFile, certificate);
    writeKey(identity.keyFile, key);
    return identity;
}

} // namespace

TestCertificates::TestCertificates(const std::string& folder)
{
    Key caKey = newKey();
    Certificate ca = newCertificate("Velmora test CA", caKey.get(), nullptr, nullptr, -1, 30, true, nullptr);
    m_caFile = folder + "/ca.pem";
    writeCertificate(m_caFile, ca.get());

    const char* local = "DNS:localhost,IP:127.0.0.1";
    Key key = newKey();
    Certificate good = newCertificate("localhost", key.get(), ca.get(), caKey.get(), -1, 30, false, local);
    m_good = writeIdentity(folder, "good", good.get(), key.get());
    // Valid from three days ago to one day ago, with the same names and signer as the good one, so
    // only the dates can make a client refuse it.
    Certificate expired = newCertificate("localhost", key.get(), ca.get(), caKey.get(), -3, -1, false, local);
    m_expired = writeIdentity(folder, "expired", expired.get(), key.get());
    Certificate other =
        newCertificate("other.example", key.get(), ca.get(), caKey.get(), -1, 30, false, "DNS:other.example");
    m_otherName = writeIdentity(folder, "other", other.get(), key.get());
    // Without an issuer it is signed with its own key, so trusting ca.pem doesn't make it trusted.
    Certificate self = newCertificate("localhost", key.get(), nullptr, nullptr, -1, 30, false, local);
    m_selfSigned = writeIdentity(folder, "self", self.get(), key.get());
}

} // namespace nettest
