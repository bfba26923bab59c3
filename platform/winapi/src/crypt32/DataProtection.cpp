// CRYPT32 data protection: AES-256-GCM under the user's key file.
#include "crypt32/ProtectionKey.h"

#include "winapi/crypt32.h"
#include "winapi/kernel32/memory.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace winapi {
namespace {

// Every blob starts with these five bytes in the clear. They are also fed to the cipher as
// authenticated data, so a changed signature or version byte makes decryption fail even if the
// plain comparison were dropped.
constexpr BYTE magic[5] = {'V', 'L', 'D', 'P', 1}; // with the version
constexpr std::size_t nonceSize = 12;
constexpr std::size_t tagSize = 16;
// The fixed part in front of the ciphertext is 5 + 12 + 16 = 33 bytes: magic, nonce, tag, in that
// order. Both directions compute their offsets from it, so changing a size or the order breaks
// blobs already stored.
constexpr std::size_t headerSize = sizeof magic + nonceSize + tagSize;
constexpr std::size_t countSize = 4; // the description's byte count

// A byte buffer that is wiped before it is freed.
class SecretBytes {
public:
    // The size is fixed here and the vector never grows, because a reallocation would free the old
    // storage without wiping it. Copying is deleted so that no second copy of the secret comes
    // about.
    explicit SecretBytes(std::size_t size) : m_bytes(size) {}
    ~SecretBytes() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    BYTE* data() { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::vector<BYTE> m_bytes;
};

// Holds the key for the length of one call; the destructor wipes it on each return path, early
// failures included.
struct Key {
    detail::ProtectionKey bytes;
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

BOOL fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// A blob of zero bytes may have a null pointer; a non-zero count needs a real one.
bool validBlob(const DATA_BLOB* blob)
{
    return blob && (blob->cbData == 0 || blob->pbData);
}

// Checks the arguments both directions share; sets the last error.
bool checkArguments(DATA_BLOB* in, DATA_BLOB* entropy, CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags,
                    DATA_BLOB* out)
{
    if (!validBlob(in) || !out || (entropy && !validBlob(entropy)) ||
        (prompt && prompt->cbSize != sizeof(CRYPTPROTECT_PROMPTSTRUCT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The key belongs to one user, so a blob that other users of the machine could open cannot be
    // made. Other flags are not looked at.
    if (flags & CRYPTPROTECT_LOCAL_MACHINE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    return true;
}

// The authenticated data: magic and version, then the entropy.
bool addAuthenticatedData(EVP_CIPHER_CTX* context, const DATA_BLOB* entropy, bool encrypt)
{
    // A null output pointer tells EVP that the input is authenticated only, not encrypted. This
    // has to run after the init call and before the first cipherUpdate, with the same bytes in
    // both directions. Null entropy and empty entropy give the same result.
    int length = 0;
    auto update = encrypt ? EVP_EncryptUpdate : EVP_DecryptUpdate;
    if (update(context, nullptr, &length, magic, sizeof magic) != 1)
        return false;
    if (entropy && entropy->cbData > 0 &&
        update(context, nullptr, &length, entropy->pbData, static_cast<int>(entropy->cbData)) != 1)
        return false;
    return true;
}

// EVP lengths are ints: large inputs go through in pieces.
bool cipherUpdate(EVP_CIPHER_CTX* context, bool encrypt, BYTE* out, const BYTE* in, std::size_t size)
{
    // 2^30 fits in an int, whose maximum is 2^31 - 1. An input of 2.5 GiB goes through as two full
    // pieces and one of half a GiB.
    constexpr std::size_t piece = 1 << 30;
    while (size > 0) {
        const std::size_t now = std::min(size, piece);
        int length = 0;
        const int ok = encrypt ? EVP_EncryptUpdate(context, out, &length, in, static_cast<int>(now))
                               : EVP_DecryptUpdate(context, out, &length, in, static_cast<int>(now));
        // GCM works as a stream and gives out as many bytes as it takes in, so a differing length
        // counts as a failure. That is also why `out` and `in` can move on by the same amount.
        if (ok != 1 || static_cast<std::size_t>(length) != now)
            return false;
        out += now;
        in += now;
        size -= now;
    }
    return true;
}

// Results go to the caller in LocalAlloc memory, which the caller frees with LocalFree. The size
// test keeps memcpy from being called for empty data.
BYTE* localCopy(const BYTE* bytes, std::size_t size)
{
    auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size));
    if (block && size > 0)
        std::memcpy(block, bytes, size);
    return block;
}

} // namespace

// Builds the plaintext as description byte count, description, data, then encrypts it behind the
// header. With the description "Hi" and 3 data bytes the plaintext is 4 + 4 + 3 = 11 bytes and the
// blob 33 + 11 = 44. A null description is stored as a count of 0, just like an empty one.
BOOL CryptProtectData(DATA_BLOB* in, LPCWSTR description, DATA_BLOB* entropy, LPVOID,
                      CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* out)
{
    if (!checkArguments(in, entropy, prompt, flags, out))
        return FALSE;
    std::size_t descriptionUnits = 0;
    while (description && description[descriptionUnits])
        ++descriptionUnits;
    const std::size_t plainSize = countSize + 2 * descriptionUnits + in->cbData;
    // The first bound makes twice the unit count fit the 32-bit count field, the second makes the
    // whole blob fit the DWORD in `cbData`.
    if (descriptionUnits > std::numeric_limits<DWORD>::max() / 4 ||
        plainSize > std::numeric_limits<DWORD>::max() - headerSize)
        return fail(ERROR_INVALID_PARAMETER);

    Key key;
    DWORD error = 0;
    if (!detail::loadProtectionKey(true, key.bytes, error))
        return fail(error);

    SecretBytes plain(plainSize);
    const auto descriptionBytes = static_cast<std::uint32_t>(2 * descriptionUnits);
    // The count and the UTF-16 units are written low byte first by shifting, so the format does
    // not depend on the machine's byte order.
    for (std::size_t i = 0; i < countSize; ++i)
        plain.data()[i] = static_cast<BYTE>(descriptionBytes >> (8 * i));
    for (std::size_t i = 0; i < descriptionUnits; ++i) {
        plain.data()[countSize + 2 * i] = static_cast<BYTE>(description[i]);
        plain.data()[countSize + 2 * i + 1] = static_cast<BYTE>(description[i] >> 8);
    }
    if (in->cbData > 0)
        std::memcpy(plain.data() + countSize + descriptionBytes, in->pbData, in->cbData);

    std::vector<BYTE> blob(headerSize + plainSize);
    std::memcpy(blob.data(), magic, sizeof magic);
    // Both pointers lead into `blob`, which must not be resized from here on. The nonce is fresh
    // for each call, as GCM loses its protection when a nonce repeats under one key.
    BYTE* nonce = blob.data() + sizeof magic;
    BYTE* tag = nonce + nonceSize;
    if (RAND_bytes(nonce, static_cast<int>(nonceSize)) != 1)
        return fail(ERROR_CANTWRITE);
    Cipher context(EVP_CIPHER_CTX_new());
    int length = 0;
    // The order is fixed by EVP: key and nonce, authenticated data, plaintext, final, and only
    // then can the tag be fetched into its place in the header.
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) != 1 ||
        !addAuthenticatedData(context.get(), entropy, true) ||
        !cipherUpdate(context.get(), true, blob.data() + headerSize, plain.data(), plain.size()) ||
        EVP_EncryptFinal_ex(context.get(), blob.data() + blob.size(), &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagSize), tag) != 1)
        return fail(ERROR_NOT_ENOUGH_MEMORY);

    BYTE* result = localCopy(blob.data(), blob.size());
    if (!result)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    // `out` is written only after everything has succeeded, so a failed call leaves it as it was.
    out->pbData = result;
    out->cbData = static_cast<DWORD>(blob.size());
    return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* in, LPWSTR* description, DATA_BLOB* entropy, LPVOID,
                        CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* out)
{
    // Cleared ahead of the checks, so that the caller finds null here after any failure.
    if (description)
        *description = nullptr;
    if (!checkArguments(in, entropy, prompt, flags, out))
        return FALSE;
    // The length is tested first, so memcmp stays within the input. The minimum of 33 + 4 = 37
    // bytes also keeps the subtractions below from wrapping.
    if (in->cbData < headerSize + countSize || std::memcmp(in->pbData, magic, sizeof magic) != 0)
        return fail(ERROR_INVALID_DATA);

    Key key;
    DWORD error = 0;
    if (!detail::loadProtectionKey(false, key.bytes, error))
        return fail(ERROR_INVALID_DATA); // no key of ours: not our blob

    const BYTE* nonce = in->pbData + sizeof magic;
    const BYTE* tag = nonce + nonceSize;
    SecretBytes plain(in->cbData - headerSize);
    Cipher context(EVP_CIPHER_CTX_new());
    if (!context)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    int length = 0;
    // The expected tag must be set before the final call, which compares it. Until that call
    // succeeds the bytes in `plain` are unverified, and nothing may be read from them. A changed
    // byte, other entropy and another key all end in the same error.
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) != 1 ||
        !addAuthenticatedData(context.get(), entropy, false) ||
        !cipherUpdate(context.get(), false, plain.data(), in->pbData + headerSize, plain.size()) ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagSize),
                            const_cast<BYTE*>(tag)) != 1 ||
        EVP_DecryptFinal_ex(context.get(), plain.data() + plain.size(), &length) != 1)
        return fail(ERROR_INVALID_DATA);

    std::uint32_t descriptionBytes = 0;
    for (std::size_t i = 0; i < countSize; ++i)
        descriptionBytes |= static_cast<std::uint32_t>(plain.data()[i]) << (8 * i);
    // For the 44-byte example `plain` holds 11 bytes, so the count may be at most 7; it is 4,
    // which leaves 3 bytes of data.
    if (descriptionBytes % 2 != 0 || descriptionBytes > plain.size() - countSize)
        return fail(ERROR_INVALID_DATA);
    const BYTE* data = plain.data() + countSize + descriptionBytes;
    const std::size_t dataSize = plain.size() - countSize - descriptionBytes;

    LPWSTR text = nullptr;
    if (description) {
        // One unit more than stored, for the terminator. A blob made without a description
        // therefore gives back an empty string, not null.
        const std::size_t units = descriptionBytes / 2;
        text = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, (units + 1) * sizeof(WCHAR)));
        if (!text)
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        for (std::size_t i = 0; i < units; ++i)
            text[i] = static_cast<WCHAR>(plain.data()[countSize + 2 * i] | plain.data()[countSize + 2 * i + 1]
                                                                               << 8);
        text[units] = 0;
    }
    BYTE* result = localCopy(data, dataSize);
    // Both allocations must succeed before either output is set, so the text is freed here instead
    // of being handed over with a failed call.
    if (!result) {
        LocalFree(text);
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (description)
        *description = text;
    out->pbData = result;
    out->cbData = static_cast<DWORD>(dataSize);
    return TRUE;
}

} // namespace winapi
