#!/usr/bin/env python3
"""Which https servers the request layer trusts, on the platform's trusted store: a server whose
certificate a trusted authority signed for its host name is accepted, reached directly and through
an http redirect; the same authority's certificate for another host name is refused, as is a
self-signed certificate, each with its own words; the plain page is fetched beside them. A
refusal carries the failure kind of an untrusted certificate, whatever TLS library libcurl uses.

The authority is the test's own, made with openssl for this run and trusted the way the platform's
store allows:
- Debian (no emulator): the system's store, which libcurl reads from /etc/ssl/certs, is replaced
  for fetch_page alone by a folder that holds the test's authority, bound over /etc/ssl/certs in a
  private mount namespace (unshare; as root, or through a user namespace otherwise). Where the
  machine refuses that namespace (a container's profile refusing unshare, a chroot whose root is
  no mount point, unprivileged user namespaces turned off), the test is skipped with a line
  "Cannot set up: ..." naming what was refused; once the namespace stands, every failure counts.
- Windows (--embedded-ca): fetch_page is a build whose embedded store is the authority given, and
  the test signs its servers' certificates with that authority's key.
Each https server counts the connections that reach it, so that a refusal is seen to come from the
certificate, not from a connection that never stood. Every wait is bounded.
Usage: tls_trust_test.py [--emulator PROGRAM] [--embedded-ca CERT KEY] FETCH_PAGE
       tls_trust_test.py --make-authority FOLDER   (ca.pem and ca.key, for a build to embed)
"""
import http.server
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading


# What the failure kind CertificateNotTrusted tells the user.
UNTRUSTED_TEXT = "服务器证书不受信任"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def cannot_set_up(message):
    """Ends the test as skipped (CTest's skip expression): the machine refused what it needs."""
    print("Cannot set up: " + message)
    sys.exit(77)


class Plain(http.server.BaseHTTPRequestHandler):
    redirects = {}  # path -> https URL

    def do_GET(self):
        if self.path in Plain.redirects:
            self.send_response(302)
            self.send_header("Location", Plain.redirects[self.path])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = b"plain page"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


class TlsServer(http.server.HTTPServer):
    """Counts each connection, then tries the handshake; a client that refuses it ends there."""

    def __init__(self, context):
        super().__init__(("127.0.0.1", 0), Plain)
        self.context = context
        self.connections = 0

    def get_request(self):
        connection, address = self.socket.accept()
        self.connections += 1
        connection.settimeout(10)
        return self.context.wrap_socket(connection, server_side=True), address

    def handle_error(self, request, client_address):
        pass  # the client's refused handshake

    def url(self, path):
        return f"https://localhost:{self.server_address[1]}{path}"


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def openssl(*arguments):
    subprocess.run(["openssl", *arguments], check=True, capture_output=True, timeout=60)


def make_authority(folder, days=2):
    key, certificate = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", str(days), "-keyout", key,
            "-out", certificate, "-subj", "/CN=Site Presence test authority",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return certificate, key


def issue(folder, name, authority, names):
    """A server certificate for `names` (subjectAltName values), signed by `authority`, or by
    its own key when `authority` is None."""
    key, certificate = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pem")
    subject = "/CN=" + names.split(",")[0].split(":", 1)[1]
    if authority is None:
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout", key,
                "-out", certificate, "-subj", subject, "-addext", "subjectAltName=" + names)
        return certificate, key
    request = os.path.join(folder, name + ".csr")
    extensions = os.path.join(folder, name + ".ext")
    with open(extensions, "w", encoding="ascii") as out:
        out.write("basicConstraints=critical,CA:FALSE\n"
                  "keyUsage=critical,digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\n"
                  f"subjectAltName={names}\n")
    openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request,
            "-subj", subject)
    openssl("x509", "-req", "-in", request, "-CA", authority[0], "-CAkey", authority[1],
            "-CAcreateserial", "-days", "2", "-extfile", extensions, "-out", certificate)
    return certificate, key


def tls_server(certificate, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    return serve(TlsServer(context))


def system_store_with(authority_certificate, folder):
    """A command prefix that runs a program with the system's store holding only `authority`."""
    store = os.path.join(folder, "certs")
    os.mkdir(store)
    shutil.copy(authority_certificate, os.path.join(store, "ca-certificates.crt"))
    namespace = ["unshare", "--mount", "--propagation", "private"]
    if os.geteuid() != 0:
        namespace.append("--map-root-user")
    return namespace + ["sh", "-c", 'mount --bind "$0" /etc/ssl/certs && exec "$@"', store]


def check_namespace(namespace):
    """Makes the namespace and the store's bind exactly as a fetch does, around a program that
    does nothing; skips the test where the machine refuses them."""
    try:
        done = subprocess.run(namespace + ["true"], capture_output=True, encoding="utf-8",
                              errors="replace", timeout=60)
    except (OSError, subprocess.TimeoutExpired) as error:
        cannot_set_up(f"a private mount namespace over /etc/ssl/certs ({error})")
    if done.returncode != 0:
        words = (done.stderr.strip().splitlines() or [f"exit status {done.returncode}"])[-1]
        cannot_set_up(f"a private mount namespace over /etc/ssl/certs ({words})")


def check_server_trusted_by(server, authority_certificate):
    """The server is a sound TLS server for a client that trusts the authority."""
    client = ssl.create_default_context(cafile=authority_certificate)
    raw = socket.create_connection(("127.0.0.1", server.server_address[1]), timeout=10)
    with client.wrap_socket(raw, server_hostname="localhost") as connection:
        connection.sendall(b"GET /page HTTP/1.0\r\nHost: localhost\r\n\r\n")
        answer = b""
        while chunk := connection.recv(4096):
            answer += chunk
    if b"plain page" not in answer:
        fail("an https server does not serve its page to a client that trusts it")


def fetch(command, url):
    try:
        done = subprocess.run(command + [url], capture_output=True, encoding="utf-8",
                              errors="replace", timeout=60)
    except subprocess.TimeoutExpired:
        fail(f"{url}: fetch_page did not end within 60 s")
    line = done.stdout.strip()
    print(f"{url}: exit {done.returncode}, {line}" + (f" ({done.stderr.strip()})"
                                                      if done.returncode > 1 else ""))
    return done.returncode, line


def main():
    arguments = sys.argv[1:]
    if len(arguments) == 2 and arguments[0] == "--make-authority":
        make_authority(arguments[1], days=3650)  # lives as long as the build folder
        return
    emulator, embedded = [], None
    while len(arguments) > 1 and arguments[0] in ("--emulator", "--embedded-ca"):
        if arguments[0] == "--emulator":
            emulator, arguments = [arguments[1]], arguments[2:]
        elif len(arguments) > 3:
            embedded, arguments = (arguments[1], arguments[2]), arguments[3:]
        else:
            break
    if len(arguments) != 1 or (emulator and not embedded):
        sys.exit(__doc__)

    with tempfile.TemporaryDirectory() as folder:
        authority = embedded or make_authority(folder)
        command = emulator + [arguments[0]]
        if not embedded:
            namespace = system_store_with(authority[0], folder)
            check_namespace(namespace)
            command = namespace + command

        local = "DNS:localhost,IP:127.0.0.1"
        trusted = tls_server(*issue(folder, "trusted", authority, local))
        elsewhere = tls_server(*issue(folder, "elsewhere", authority, "DNS:elsewhere.test"))
        untrusted = tls_server(*issue(folder, "untrusted", None, local))
        check_server_trusted_by(trusted, authority[0])
        Plain.redirects = {"/to-trusted": trusted.url("/page"),
                           "/to-untrusted": untrusted.url("/page")}
        plain = serve(http.server.HTTPServer(("127.0.0.1", 0), Plain))
        plain_url = f"http://127.0.0.1:{plain.server_address[1]}"

        status, line = fetch(command, plain_url + "/page")
        if status != 0 or line != "fetched 10 bytes":
            fail("the plain page was not fetched")
        for url in (trusted.url("/page"), plain_url + "/to-trusted"):
            status, line = fetch(command, url)
            if status != 0 or line != "fetched 10 bytes":
                fail(f"{url}: the certificate of a trusted authority was not accepted")
        # Refused for what each certificate is: another host's names, or a signer nobody trusts.
        refusals = ((elsewhere, elsewhere.url("/page"), True),
                    (untrusted, untrusted.url("/page"), False),
                    (untrusted, plain_url + "/to-untrusted", False))
        for server, url, another_host in refusals:
            seen = server.connections
            status, line = fetch(command, url)
            if status != 1 or not line.startswith("refused: "):
                fail(f"{url}: the certificate was not refused")
            if not line.startswith(f"refused: {UNTRUSTED_TEXT}: "):
                fail(f"{url}: refused, but not as an untrusted certificate")
            # libcurl's words say which check failed: the host name ("... does not match
            # target host name 'localhost'", "... did not match connection (localhost)"), or
            # the chain.
            words = line[len(f"refused: {UNTRUSTED_TEXT}: "):]
            names_host = "match" in words and "localhost" in words
            if names_host != another_host:
                fail(f"{url}: refused for the " + ("chain, not the host name" if another_host
                                                    else "host name, not the chain"))
            if server.connections == seen:
                fail(f"{url}: no connection reached the https server")
    print("PASS")


if __name__ == "__main__":
    main()
