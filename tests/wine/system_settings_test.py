#!/usr/bin/env python3
"""The Windows program follows the system's own settings under Wine: the roots in the
certificate stores (the proxy in the user's Internet settings is internet_settings_test's, which
CTest runs a function at a time).

The roots: a company's own root added to the user's Root store is trusted by an https stand-in
it signed; a self-signed certificate is still refused; a server whose root is in the Root store
and also in the Disallowed store is refused; a server whose root the machine running the tests
trusts (its own client checks the server with it) but no Windows store holds is refused. The store
built into the program holds exactly the Mozilla certificates that the ca-certificates package
lists, and none of the machine's own roots. The certificates are made here (openssl); every wait
is bounded.
Usage: system_settings_test.py --emulator WINE TRUST_STORE_TOOL FETCH_PAGE
"""
import glob
import http.server
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading

# What the failure kind CertificateNotTrusted tells the user.
UNTRUSTED_TEXT = "服务器证书不受信任"
PACKAGE_LIST = "/var/lib/dpkg/info/ca-certificates.list"
LOCAL_ROOTS = "/usr/local/share/ca-certificates"

failures = []


def check(condition, message):
    print(("ok: " if condition else "FAIL: ") + message)
    if not condition:
        failures.append(message)


def run(command, timeout=120):
    try:
        return subprocess.run(command, capture_output=True, encoding="utf-8", errors="replace",
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(command, -1, "", f"did not end within {timeout} s")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def openssl(*arguments):
    subprocess.run(["openssl", *arguments], check=True, capture_output=True, timeout=60)


def make_root(folder, name):
    key, certificate = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout", key,
            "-out", certificate, "-subj", f"/O=Site Presence tests/CN={name}",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return key, certificate


def make_server_certificate(folder, name, root=None):
    """A certificate for localhost and 127.0.0.1, signed by `root` or by itself."""
    key, certificate = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pem")
    names = "subjectAltName=DNS:localhost,IP:127.0.0.1"
    if root is None:
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout", key,
                "-out", certificate, "-subj", "/CN=localhost", "-addext", names)
        return key, certificate
    request = os.path.join(folder, name + ".csr")
    extensions = os.path.join(folder, name + ".ext")
    with open(extensions, "w") as file:
        file.write(names + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request,
            "-subj", "/CN=localhost")
    openssl("x509", "-req", "-in", request, "-CA", root[1], "-CAkey", root[0],
            "-CAcreateserial", "-days", "2", "-out", certificate, "-extfile", extensions)
    return key, certificate


class Page(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"trusted page"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


class TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, key, certificate):
        super().__init__(("127.0.0.1", 0), Page)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(certificate, key)

    def get_request(self):
        connection, address = self.socket.accept()
        connection.settimeout(10)
        return self.context.wrap_socket(connection, server_side=True), address

    def handle_error(self, request, client_address):
        pass  # a client that refused the handshake


def serve(key, certificate):
    server = TlsServer(key, certificate)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return f"https://localhost:{server.server_address[1]}/page", server


def trusted_by(root_certificate, url):
    """Whether a client that trusts `root_certificate` alone accepts the server."""
    port = int(url.split(":")[2].split("/")[0])
    context = ssl.create_default_context(cafile=root_certificate)
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=10) as raw:
            with context.wrap_socket(raw, server_hostname="localhost"):
                return True
    except (ssl.SSLError, OSError):
        return False


def embedded_store(wine, tool):
    done = run([wine, tool, "embedded"])
    embedded = done.stdout.replace("\r\n", "\n")
    with open(PACKAGE_LIST, encoding="utf-8") as file:
        listed = [line for line in file.read().splitlines()
                  if line.startswith("/usr/share/ca-certificates/mozilla/") and
                  line.endswith(".crt")]
    check(done.returncode == 0 and embedded.count("-----BEGIN CERTIFICATE-----") == len(listed),
          f"the built-in store holds the package's {len(listed)} Mozilla certificates")
    for path in listed:
        with open(path, encoding="utf-8") as file:
            body = "".join(line for line in file.read().splitlines() if "-----" not in line)
        if body not in embedded.replace("\n", ""):
            check(False, f"the built-in store holds {os.path.basename(path)}")
    for path in glob.glob(os.path.join(LOCAL_ROOTS, "**", "*.crt"), recursive=True):
        with open(path, encoding="utf-8", errors="replace") as file:
            body = "".join(line for line in file.read().splitlines() if "-----" not in line)
        check(body not in embedded.replace("\n", ""),
              f"the machine's own root {os.path.basename(path)} is not built in")


def roots(wine, tool, fetch_page):
    with tempfile.TemporaryDirectory() as folder:
        company = make_root(folder, "company-root")
        distrusted = make_root(folder, "distrusted-root")
        machine_only = make_root(folder, "machine-only-root")
        cases = [
            ("company root in the Root store", company,
             make_server_certificate(folder, "company", company), True),
            ("self-signed", None, make_server_certificate(folder, "self-signed"), False),
            ("root in the Root and the Disallowed store", distrusted,
             make_server_certificate(folder, "distrusted", distrusted), False),
            ("root that only this machine trusts", machine_only,
             make_server_certificate(folder, "machine-only", machine_only), False),
        ]
        for store, root in (("Root", company), ("Root", distrusted),
                            ("Disallowed", distrusted)):
            done = run([wine, tool, "add", store, windows_path(root[1])])
            check(done.returncode == 0, f"{os.path.basename(root[1])} added to {store}")
        for name, root, (key, certificate), trusted in cases:
            url, server = serve(key, certificate)
            if root is not None:
                check(trusted_by(root[1], url), f"{name}: the server is sound for its own root")
            done = run([wine, fetch_page, url], timeout=60)
            line = done.stdout.strip()
            print(f"{name}: {url}: exit {done.returncode}, {line}")
            if trusted:
                check(done.returncode == 0 and line == "fetched 12 bytes", f"{name}: trusted")
            else:
                check(done.returncode == 1 and line.startswith(f"refused: {UNTRUSTED_TEXT}: "),
                      f"{name}: refused as untrusted")
            server.shutdown()


def main():
    arguments = sys.argv[1:]
    if len(arguments) != 4 or arguments[0] != "--emulator":
        sys.exit(__doc__)
    wine, tool, fetch_page = arguments[1:]
    embedded_store(wine, tool)
    roots(wine, tool, fetch_page)
    print("FAIL" if failures else "PASS")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
