// Windows: the certificate stores, for the tests that drive the request layer from outside.
//   trust_store_tool add <Root|Disallowed> <PEM file>   adds the certificate to the user's store
//   trust_store_tool embedded                           prints the store built into the program
// Exits 0 when done, 1 when not.
#include <windows.h>
// wincrypt.h needs windows.h first.
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
extern const std::string_view kTrustedCertificates;
}

namespace {

int add(const wchar_t* storeName, const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    DWORD length = 0;
    if (pem.empty() || !CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()),
                                             CRYPT_STRING_BASE64HEADER, nullptr, &length, nullptr,
                                             nullptr)) {
        std::fprintf(stderr, "%s holds no PEM certificate\n", path);
        return 1;
    }
    std::vector<BYTE> der(length);
    CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                         der.data(), &length, nullptr, nullptr);
    HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, storeName);
    if (store == nullptr) {
        std::fprintf(stderr, "the store cannot be opened\n");
        return 1;
    }
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(),
                                                        length, CERT_STORE_ADD_REPLACE_EXISTING,
                                                        nullptr);
    CertCloseStore(store, 0);
    if (!added) {
        std::fprintf(stderr, "the certificate was not added\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "add" && argc == 4) {
        const std::string store = argv[2];
        if (store == "Root" || store == "Disallowed")
            return add(store == "Root" ? L"Root" : L"Disallowed", argv[3]);
    } else if (command == "embedded" && argc == 2) {
        std::fwrite(engine::kTrustedCertificates.data(), 1, engine::kTrustedCertificates.size(),
                    stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: trust_store_tool add Root|Disallowed <PEM file> | embedded\n");
    return 2;
}
