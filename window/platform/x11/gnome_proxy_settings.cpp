#include "window/platform/x11/gnome_proxy_settings.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/request/fetch.h"
#include "window/platform/x11/opened_library.h"

namespace {

// The GIO functions read here, with GIO's own signatures. GIO is opened when the first look-up
// asks for GNOME's settings, as libproxy is, rather than with every start of the window.
struct Gio {
    decltype(&g_settings_schema_source_get_default) schemaSourceDefault;
    decltype(&g_settings_schema_source_lookup) schemaLookup;
    decltype(&g_settings_schema_unref) schemaUnref;
    decltype(&g_settings_new) settingsNew;
    decltype(&g_settings_get_string) getString;
    decltype(&g_settings_get_boolean) getBoolean;
    decltype(&g_settings_get_int) getInt;
    decltype(&g_settings_get_strv) getStrv;
    decltype(&g_simple_proxy_resolver_new) resolverNew;
    decltype(&g_simple_proxy_resolver_set_uri_proxy) setUriProxy;
    decltype(&g_proxy_resolver_lookup) lookup;
    decltype(&g_object_unref) objectUnref;
    decltype(&g_free) free;
    decltype(&g_strfreev) strfreev;
    decltype(&g_error_free) errorFree;
};

Gio open() {
    // GLib's and GObject's own functions are found through GIO, which depends on them.
    const OpenedLibrary library("libgio-2.0.so.0");
    return Gio{
        library.function<decltype(Gio::schemaSourceDefault)>(
            "g_settings_schema_source_get_default"),
        library.function<decltype(Gio::schemaLookup)>("g_settings_schema_source_lookup"),
        library.function<decltype(Gio::schemaUnref)>("g_settings_schema_unref"),
        library.function<decltype(Gio::settingsNew)>("g_settings_new"),
        library.function<decltype(Gio::getString)>("g_settings_get_string"),
        library.function<decltype(Gio::getBoolean)>("g_settings_get_boolean"),
        library.function<decltype(Gio::getInt)>("g_settings_get_int"),
        library.function<decltype(Gio::getStrv)>("g_settings_get_strv"),
        library.function<decltype(Gio::resolverNew)>("g_simple_proxy_resolver_new"),
        library.function<decltype(Gio::setUriProxy)>("g_simple_proxy_resolver_set_uri_proxy"),
        library.function<decltype(Gio::lookup)>("g_proxy_resolver_lookup"),
        library.function<decltype(Gio::objectUnref)>("g_object_unref"),
        library.function<decltype(Gio::free)>("g_free"),
        library.function<decltype(Gio::strfreev)>("g_strfreev"),
        library.function<decltype(Gio::errorFree)>("g_error_free")};
}

// The session says it is GNOME's, as libproxy reads it: XDG_CURRENT_DESKTOP, a list, names it.
bool inGnomeSession() {
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    return desktops != nullptr && std::strstr(desktops, "GNOME") != nullptr;
}

// A GObject of GIO's, released with it.
struct ObjectRelease {
    const Gio* gio;
    void operator()(gpointer object) const { gio->objectUnref(object); }
};
// A list of strings that GLib allocated, released with it.
struct StringsRelease {
    const Gio* gio;
    void operator()(gchar** strings) const { gio->strfreev(strings); }
};
using Strings = std::unique_ptr<gchar*, StringsRelease>;
using Settings = std::unique_ptr<GSettings, ObjectRelease>;

// One group of GNOME's proxy settings, read as they stand now.
class ProxySettings {
  public:
    ProxySettings(const Gio& gio, const char* schema)
        : gio_(gio), settings_(gio.settingsNew(schema), ObjectRelease{&gio}) {}

    std::string string(const char* key) const {
        gchar* value = gio_.getString(settings_.get(), key);
        std::string copy(value);
        gio_.free(value);
        return copy;
    }
    bool boolean(const char* key) const { return gio_.getBoolean(settings_.get(), key) != FALSE; }
    int integer(const char* key) const { return gio_.getInt(settings_.get(), key); }
    Strings strings(const char* key) const {
        return Strings(gio_.getStrv(settings_.get(), key), StringsRelease{&gio_});
    }

  private:
    const Gio& gio_;
    Settings settings_;
};

constexpr const char* kProxySchema = "org.gnome.system.proxy";

// Whether GNOME's proxy settings are installed: GSettings ends the process for a schema it does
// not know.
bool haveProxySchema(const Gio& gio) {
    GSettingsSchemaSource* source = gio.schemaSourceDefault();
    if (source == nullptr)
        return false;
    GSettingsSchema* schema = gio.schemaLookup(source, kProxySchema, TRUE);
    if (schema == nullptr)
        return false;
    gio.schemaUnref(schema);
    return true;
}

// The address of the proxy one group names ("http://host:port" for `kind` "http"), or "" when it
// names none (no host or port 0, as GNOME's settings panel leaves it).
std::string proxyAddressOf(const ProxySettings& group, const std::string& kind) {
    std::string host = group.string("host");
    const int port = group.integer("port");
    if (host.empty() || port <= 0)
        return {};
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string forUrl = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    const std::string address = kind + "://" + forUrl + ":" + std::to_string(port);
    // A host that holds more than a host (a "@", a "/") would be read as other parts.
    const std::optional<engine::ProxyChoice> choice = engine::proxyChoiceOf(address);
    const auto sameHost = [&](const std::string& read) {
        return read.size() == host.size() &&
               std::equal(read.begin(), read.end(), host.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    if (!choice || !sameHost(choice->host) || !choice->user.empty() || !choice->password.empty()) {
        throw engine::FetchError("GNOME's proxy settings name a host that cannot be read",
                                 engine::FetchFailure::ProxySettingInvalid);
    }
    return address;
}

}  // namespace

std::optional<std::vector<engine::ProxyChoice>> gnomeSignedInProxiesFor(const std::string& url) {
    if (!inGnomeSession())
        return std::nullopt;
    static const Gio gio = open();
    if (!haveProxySchema(gio))
        return std::nullopt;
    const ProxySettings proxy(gio, kProxySchema);
    const ProxySettings http(gio, "org.gnome.system.proxy.http");
    if (proxy.string("mode") != "manual" || !http.boolean("use-authentication"))
        return std::nullopt;

    // The SOCKS proxy, where one is named, serves what the http and https proxies do not, as in
    // GNOME's own programs and libproxy 0.4; as SOCKS 5, which libproxy's "socks" is read as
    // (GIO would try SOCKS 4a and 4 after it).
    const std::string socks =
        proxyAddressOf(ProxySettings(gio, "org.gnome.system.proxy.socks"), "socks5");
    const std::unique_ptr<GProxyResolver, ObjectRelease> resolver(
        gio.resolverNew(socks.empty() ? nullptr : socks.c_str(),
                        proxy.strings("ignore-hosts").get()),
        ObjectRelease{&gio});
    const ProxySettings https(gio, "org.gnome.system.proxy.https");
    for (const auto& [scheme, group] : {std::pair{"http", &http}, std::pair{"https", &https}}) {
        if (const std::string address = proxyAddressOf(*group, "http"); !address.empty())
            gio.setUriProxy(reinterpret_cast<GSimpleProxyResolver*>(resolver.get()), scheme,
                            address.c_str());
    }
    GError* error = nullptr;
    const Strings answers(gio.lookup(resolver.get(), url.c_str(), nullptr, &error),
                          StringsRelease{&gio});
    if (answers == nullptr) {
        const std::string message = error != nullptr ? error->message : "no answer";
        if (error != nullptr)
            gio.errorFree(error);
        throw std::runtime_error("GIO's proxy resolver failed: " + message);
    }
    std::vector<engine::ProxyChoice> choices;
    for (gchar** answer = answers.get(); *answer != nullptr; ++answer) {
        if (std::optional<engine::ProxyChoice> choice = engine::proxyChoiceOf(*answer)) {
            // The sign-in is the http group's: it goes to the http and https proxies, as libproxy
            // hands it on, never to the SOCKS one, which may be another machine's.
            if (choice->scheme == "http") {
                choice->user = http.string("authentication-user");
                choice->password = http.string("authentication-password");
            }
            choices.push_back(std::move(*choice));
        }
    }
    return choices;
}
