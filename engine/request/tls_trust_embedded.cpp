// On Windows: Mozilla's store embedded at build time, with the roots that Windows trusts for the
// user beside it (the user's and the machine's Root stores, with what group policy and the
// enterprise add, a company's own root among them), less every certificate in the Disallowed
// stores. Read once per run, at the first https exchange.
// winsock2.h (which libcurl's header brings) before windows.h, which would bring the old
// winsock.h; wincrypt.h after windows.h, which it needs.
#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/request/libcurl.h"
#include "engine/request/tls_trust.h"

namespace engine {

// The PEM bundle written into the program at build time (trusted_certificates.cpp).
extern const std::string_view kTrustedCertificates;

namespace {

using Der = std::string;  // a certificate's encoded bytes

// The system stores of one name in every place Windows keeps them for the user.
constexpr DWORD kLocations[] = {
    CERT_SYSTEM_STORE_CURRENT_USER,
    CERT_SYSTEM_STORE_CURRENT_USER_GROUP_POLICY,
    CERT_SYSTEM_STORE_LOCAL_MACHINE,
    CERT_SYSTEM_STORE_LOCAL_MACHINE_GROUP_POLICY,
    CERT_SYSTEM_STORE_LOCAL_MACHINE_ENTERPRISE,
};

// The certificates in the stores named `name`, in order, each once; a store that is missing or
// cannot be opened holds none.
std::vector<Der> certificatesIn(const wchar_t* name) {
    std::vector<Der> found;
    for (const DWORD location : kLocations) {
        HCERTSTORE store =
            CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                          location | CERT_STORE_OPEN_EXISTING_FLAG | CERT_STORE_READONLY_FLAG, name);
        if (store == nullptr) {
            continue;
        }
        PCCERT_CONTEXT certificate = nullptr;
        while ((certificate = CertEnumCertificatesInStore(store, certificate)) != nullptr) {
            found.emplace_back(reinterpret_cast<const char*>(certificate->pbCertEncoded),
                               certificate->cbCertEncoded);
        }
        CertCloseStore(store, 0);
    }
    return found;
}

// The PEM text of one certificate.
std::string pemOf(const Der& der) {
    const auto* bytes = reinterpret_cast<const BYTE*>(der.data());
    const auto size = static_cast<DWORD>(der.size());
    DWORD length = 0;
    if (!CryptBinaryToStringA(bytes, size, CRYPT_STRING_BASE64HEADER, nullptr, &length)) {
        return {};
    }
    std::string pem(length, '\0');
    if (!CryptBinaryToStringA(bytes, size, CRYPT_STRING_BASE64HEADER, pem.data(), &length)) {
        return {};
    }
    pem.resize(length);
    return pem;
}

// The encoded bytes of one PEM certificate; empty when it does not decode.
Der derOf(std::string_view pem) {
    DWORD length = 0;
    if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &length, nullptr, nullptr)) {
        return {};
    }
    Der der(length, '\0');
    if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()),
                              CRYPT_STRING_BASE64HEADER, reinterpret_cast<BYTE*>(der.data()),
                              &length, nullptr, nullptr)) {
        return {};
    }
    der.resize(length);
    return der;
}

// Each certificate of a PEM bundle.
std::vector<std::string_view> pemBlocks(std::string_view bundle) {
    constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
    std::vector<std::string_view> blocks;
    for (std::size_t begin = bundle.find("-----BEGIN CERTIFICATE-----");
         begin != std::string_view::npos;) {
        const std::size_t end = bundle.find(kEnd, begin);
        if (end == std::string_view::npos) {
            break;
        }
        blocks.push_back(bundle.substr(begin, end + kEnd.size() - begin));
        begin = bundle.find("-----BEGIN CERTIFICATE-----", end);
    }
    return blocks;
}

std::string trustedBundle() {
    const std::vector<Der> disallowed = certificatesIn(L"Disallowed");
    std::set<Der> left(disallowed.begin(), disallowed.end());  // what is not (or no longer) added
    std::string bundle;
    const auto add = [&](const Der& der, std::string_view pem) {
        if (!der.empty() && left.insert(der).second) {
            bundle.append(pem);
            bundle.push_back('\n');
        }
    };
    for (const std::string_view pem : pemBlocks(kTrustedCertificates)) {
        add(derOf(pem), pem);
    }
    for (const Der& der : certificatesIn(L"Root")) {
        add(der, pemOf(der));
    }
    return bundle;
}

}  // namespace

void setTrustedCertificates(CURL* handle) {
    // Read once for the run; the initialisation of a function-local static is thread-safe.
    static const std::string certificates = trustedBundle();
    // With a store of its own, libcurl verifies the chain and the host name itself instead of
    // leaving it to Schannel, whose checks differ between Windows and Wine (Wine checks none).
    curl_blob blob{const_cast<char*>(certificates.data()), certificates.size(), CURL_BLOB_NOCOPY};
    setOption(handle, CURLOPT_CAINFO_BLOB, &blob);
    // Revocation is still asked of Windows; a certificate that names no reachable revocation
    // list or responder is not refused for that alone.
    setOption(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
}

}  // namespace engine
